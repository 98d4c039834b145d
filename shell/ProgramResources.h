// The program's resources in the device's tables: what the program hands to the
// device at start, so that the runtime holds none of its own.
#pragma once

#include "platform/ResourceTables.h"

ResourceTables ProgramResources();
