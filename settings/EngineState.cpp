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
  const SavedEngineState state = engine.SavedState();
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  key.WriteBinary(CurName, &state.shownValue, ValueBytes);
  key.WriteDword(EnteringName, DWORD(state.entering));
  key.WriteDword(PointEnteredName, DWORD(state.pointEntered));
  key.WriteDword(FractionStartedName, DWORD(state.fractionStarted));
  key.WriteDword(IsMemName, DWORD(state.memoryHeld));
  key.WriteBinary(InMemoryName, &state.memoryValue, ValueBytes);
  if (key.handle) RegFlushKey(key.handle);
}

void RestoreState(CalcEngine& engine) {
  // A value that cannot be read leaves the engine's own as it is.
  SavedEngineState state = engine.SavedState();
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  ReadValue(key, CurName, state.shownValue);
  state.pointEntered = int32_t(key.ReadDword(PointEnteredName, 0));
  state.fractionStarted = int32_t(key.ReadDword(FractionStartedName, 0));
  state.entering = int32_t(key.ReadDword(EnteringName, 0));
  state.memoryHeld = int32_t(key.ReadDword(IsMemName, 0));
  if (state.memoryHeld != 0) ReadValue(key, InMemoryName, state.memoryValue);
  engine.Restore(state);
}
