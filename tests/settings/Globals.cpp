// The one global the settings layer uses, defined here as the program defines it.
#include "engine/CalcEngine.h"

CalcEngine Engine;
