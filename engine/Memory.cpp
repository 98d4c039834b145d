// The one memory register. Store and add leave memoryHeld set exactly when the
// memory is non-zero; the register survives the clear key.
#include <cmath>

#include "engine/CalcEngine.h"

void CalcEngine::MemoryStoreKey() {
  const double value = shownValue;
  if (value == 0.0) {
    memoryValue = 0.0;
    memoryHeld = 0;
    return;
  }
  memoryValue = value;
  memoryHeld = 1;
  // 2 + 3 M = shows 6: the stored 3 becomes the left operand too.
  accumulator = value;
  ResetEntryFlags();
}

void CalcEngine::MemoryAddKey() {
  if (std::isinf((shownValue + memoryValue) * 10.0)) {
    ShowError(BigNumberText);
    return;
  }
  memoryValue = memoryValue + shownValue;
  memoryHeld = memoryValue != 0.0 ? 1 : 0;
  accumulator = memoryValue;
  ResetEntryFlags();
}

void CalcEngine::MemoryRecallKey() {
  entryValue = shownValue = memoryValue;
  displayText = FormatValue(memoryValue);
  ResetEntryFlags();
  // With an operation pending the memory is its right operand: 2 + MR = adds it.
  if (pendingOperation == OpNone || pendingOperation == OpComplete) accumulator = memoryValue;
}

void CalcEngine::MemoryClearKey() {
  memoryValue = 0.0;
  memoryHeld = 0;
}
