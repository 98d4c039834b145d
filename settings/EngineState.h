// Saving and restoring the calculator between runs: the CalcEngine's saved state,
// six values, lives in the settings key. SaveState runs after every key release that
// leaves the engine out of error; RestoreState runs once at start-up and rebuilds
// the display text from the restored value. A pending operation is not kept.
#pragma once

class CalcEngine;

void SaveState(const CalcEngine& engine);
void RestoreState(CalcEngine& engine);
