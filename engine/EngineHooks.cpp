/*
 * Holds one process-wide pair of hooks and tests them at each call, so the engine also runs with
 * none installed.
 */
#include "engine/EngineHooks.h"

#include <utility>

namespace {

FitHook installedFit = nullptr;
BeepHook installedBeep = nullptr;

}  // namespace

void SetEngineHooks(FitHook fit, BeepHook beep) {
  installedFit = std::move(fit);
  installedBeep = beep;
}

Text FitThroughHook(const Text& text) { return installedFit ? installedFit(text) : text; }

void BeepThroughHook() {
  if (installedBeep) installedBeep();
}
