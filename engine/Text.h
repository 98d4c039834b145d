// Text is the one string type of the calculator: UTF-16 code units with value
// semantics. The display, registry names and values, file names and dictionary
// entries are all Text, written as u"..." literals.
#pragma once

#include <string>

using Text = std::u16string;
