/*
 * Gathers the shell's global objects into a session of references.
 */
#include "shell/CalculatorSession.h"

#include "shell/Globals.h"

CalculatorSession TheCalculator() { return {TheSkin, Engine, Messages, Tooltip}; }
