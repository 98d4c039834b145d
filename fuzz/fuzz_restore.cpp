// The saved state as an altered or damaged store may hold it: any type and size
// under each of the six names. Restoring must follow the rules and never show
// "nan" or "inf".
#include <cstring>

#include "engine/CalcEngine.h"
#include "FuzzDevice.h"
#include "platform/Registry.h"
#include "settings/EngineState.h"
#include "settings/RegistryKey.h"

namespace {
const char16_t* const StateNames[] = {u"Cur", u"1", u"2", u"3", u"IsMem", u"InMemory"};
constexpr DWORD Types[] = {REG_NONE, REG_SZ, REG_BINARY, REG_DWORD};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzDevice(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    abort();
  // Each name takes a type byte, a length byte and that many bytes; a missing
  // name is deleted.
  size_t at = 0;
  for (const char16_t* name : StateNames) {
    if (at + 2 > size) {
      RegDeleteValueW(key, name);
      continue;
    }
    DWORD type = Types[data[at] % 4];
    size_t length = std::min<size_t>(data[at + 1] % 17, size - at - 2);
    RegSetValueExW(key, name, 0, type, data + at + 2, DWORD(length));
    at += 2 + length;
  }
  RegCloseKey(key);
  Engine.Reset();
  Engine.decimalSeparator = u'.';
  RestoreState(Engine);
  Text shown = Engine.PrepareDisplayText();
  for (const char16_t* bad : {u"nan", u"inf", u"NaN", u"Inf"})
    if (shown.find(bad) != Text::npos) abort();
  return 0;
}
