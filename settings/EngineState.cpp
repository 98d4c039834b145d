#include "settings/EngineState.h"

#include <cmath>
#include <cstring>

#include "engine/CalcEngine.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"

namespace {

constexpr DWORD ValueBytes = sizeof(double);
static_assert(ValueBytes == 8, "values are stored as 8-byte IEEE 754 doubles");

// Reads an 8-byte double; a missing value, one of another size, or a NaN (which only
// an altered store can hold) leaves target as it was or makes it 0, so that "nan"
// never reaches the display or later arithmetic.
void ReadValue(RegistryKey& key, LPCWSTR name, double& target) {
  unsigned char bytes[ValueBytes];
  DWORD size = ValueBytes;
  if (!key.ReadBinary(name, bytes, &size) || size != ValueBytes) return;
  double value;
  std::memcpy(&value, bytes, ValueBytes);
  target = std::isnan(value) ? 0.0 : value;
}

}  // namespace

void SaveState(const CalcEngine& engine) {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  key.WriteBinary(CurName, &engine.shownValue, ValueBytes);
  key.WriteDword(EnteringName, DWORD(engine.entering));
  key.WriteDword(PointEnteredName, DWORD(engine.pointEntered));
  key.WriteDword(FractionStartedName, DWORD(engine.fractionStarted));
  key.WriteDword(IsMemName, DWORD(engine.memoryHeld));
  key.WriteBinary(InMemoryName, &engine.memoryValue, ValueBytes);
  if (key.handle) RegFlushKey(key.handle);
}

void RestoreState(CalcEngine& engine) {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  ReadValue(key, CurName, engine.shownValue);
  engine.pointEntered = int32_t(key.ReadDword(PointEnteredName, 0));
  engine.fractionStarted = int32_t(key.ReadDword(FractionStartedName, 0));
  engine.entryValue = engine.shownValue;
  engine.displayText = engine.FormatValue(engine.shownValue);
  if (!engine.displayText.empty() && engine.displayText.back() == u'.' && engine.pointEntered == 0)
    engine.displayText.pop_back();
  engine.entering = int32_t(key.ReadDword(EnteringName, 0));
  if (engine.entering == 0)
    engine.accumulator = engine.entryValue;
  else
    engine.entryReformatted = 1;
  engine.memoryHeld = int32_t(key.ReadDword(IsMemName, 0));
  if (engine.memoryHeld != 0) ReadValue(key, InMemoryName, engine.memoryValue);
}
