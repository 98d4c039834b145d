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

void SaveState() {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  key.WriteBinary(CurName, &Engine.shownValue, ValueBytes);
  key.WriteDword(EnteringName, DWORD(Engine.entering));
  key.WriteDword(PointEnteredName, DWORD(Engine.pointEntered));
  key.WriteDword(FractionStartedName, DWORD(Engine.fractionStarted));
  key.WriteDword(IsMemName, DWORD(Engine.memoryHeld));
  key.WriteBinary(InMemoryName, &Engine.memoryValue, ValueBytes);
  if (key.handle) RegFlushKey(key.handle);
}

void RestoreState() {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  ReadValue(key, CurName, Engine.shownValue);
  Engine.pointEntered = int32_t(key.ReadDword(PointEnteredName, 0));
  Engine.fractionStarted = int32_t(key.ReadDword(FractionStartedName, 0));
  Engine.entryValue = Engine.shownValue;
  Engine.displayText = Engine.FormatValue(Engine.shownValue);
  if (!Engine.displayText.empty() && Engine.displayText.back() == u'.' && Engine.pointEntered == 0)
    Engine.displayText.pop_back();
  Engine.entering = int32_t(key.ReadDword(EnteringName, 0));
  if (Engine.entering == 0)
    Engine.accumulator = Engine.entryValue;
  else
    Engine.entryReformatted = 1;
  Engine.memoryHeld = int32_t(key.ReadDword(IsMemName, 0));
  if (Engine.memoryHeld != 0) ReadValue(key, InMemoryName, Engine.memoryValue);
}
