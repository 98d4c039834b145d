#include "engine/EngineHooks.h"

namespace {

FitHook installedFit = nullptr;
BeepHook installedBeep = nullptr;

}  // namespace

void SetEngineHooks(FitHook fit, BeepHook beep) {
  installedFit = fit;
  installedBeep = beep;
}

Text FitThroughHook(const Text& text) { return installedFit ? installedFit(text) : text; }

void BeepThroughHook() {
  if (installedBeep) installedBeep();
}
