// The two things the engine needs from outside itself: whether a text fits the
// display, and the default beep. The shell installs the skin's FitToDisplay, bound
// to the skin it measures with, and MessageBeep(0) at start-up; tests install a
// display of known width and a beep counter. The engine never includes a header of
// a higher layer.
#pragma once

#include <functional>

#include "engine/Text.h"

// Returns the text shortened until it fits the display; a text that fits comes
// back unchanged, which is how digit entry learns that one more digit fits.
using FitHook = std::function<Text(const Text&)>;
using BeepHook = void (*)();

// Either may be empty: an empty fit hook lets every text fit, a null beep is silent.
void SetEngineHooks(FitHook fit, BeepHook beep);

// What the engine calls; they go through whatever hooks are installed.
Text FitThroughHook(const Text& text);
void BeepThroughHook();
