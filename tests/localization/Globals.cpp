// The globals the localization layer uses, defined here as the program defines them.
#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"

Dictionary TheDictionary;
MessageTexts Messages;
