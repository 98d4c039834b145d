// The running calculator as the code that drives it from above the shell sees it
// (the script runner, --keys): its skin, engine, message texts and hint box. Only
// the shell names its global objects; a driver is handed them in a session.
#pragma once

#include "engine/CalcEngine.h"
#include "localization/MessageTexts.h"
#include "shell/HoldTooltip.h"
#include "skin/Skin.h"

struct CalculatorSession {
  const Skin& skin;
  const CalcEngine& engine;
  const MessageTexts& messages;
  const HoldTooltip& tooltip;
};

// The calculator's own objects; they live as long as the process.
CalculatorSession TheCalculator();
