/*
 * Wraps one open registry key: the constructor opens or creates it, the methods read and write
 * values through the handle, and the destructor flushes if needed and closes it. A failed open is
 * seen only as a null handle, which each method tests before it calls the registry.
 */
#include "settings/RegistryKey.h"

#include <cstring>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

size_t TextLength(LPCWSTR text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

RegistryKey::RegistryKey(HKEY root, LPCWSTR path, BOOL create, BOOL flush)
    : handle(nullptr), flushOnClose(flush), written(FALSE) {
  HKEY opened = nullptr;
  LONG result = create ? RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, nullptr, &opened, nullptr)
                       : RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS, &opened);
  // Set on success only, so the destructor closes nothing that was not opened.
  if (result == ERROR_SUCCESS) handle = opened;
}

RegistryKey::~RegistryKey() {
  if (!handle) return;
  // The flush needs the open handle, so it comes before the close.
  if (flushOnClose && written) RegFlushKey(handle);
  RegCloseKey(handle);
}

// The stored type is fetched but not compared, so a value of another type that fits is read as raw
// bytes: 34 12 gives 0x1234.
DWORD RegistryKey::ReadDword(LPCWSTR name, DWORD def) {
  // Zeroed, because a value stored with fewer than 4 bytes fills only the low ones.
  BYTE bytes[4] = {};
  DWORD type = 0;
  DWORD size = sizeof bytes;
  if (handle && RegQueryValueExW(handle, name, nullptr, &type, bytes, &size) == ERROR_SUCCESS)
    return LittleEndianDword(bytes);
  if (def == NoWriteBack) return def;
  if (handle) {
    const auto stored = LittleEndianBytes(def);
    // Stored directly and not through WriteDword, which would set written. The result is ignored:
    // the caller gets def even if storing it fails.
    RegSetValueExW(handle, name, 0, REG_DWORD, stored.data(), DWORD(stored.size()));
  }
  return def;
}

BOOL RegistryKey::WriteDword(LPCWSTR name, DWORD value) {
  if (!name) return FALSE;
  // Records the attempt, not its success, so a failed write still leads to a flush on closing.
  written = TRUE;
  if (!handle) return FALSE;
  const auto stored = LittleEndianBytes(value);
  return RegSetValueExW(handle, name, 0, REG_DWORD, stored.data(), DWORD(stored.size())) ==
         ERROR_SUCCESS;
}

// On entry *size is the room in buffer. ReadValue in settings/EngineState.cpp passes 8 and
// compares it afterwards to reject a shorter value.
BOOL RegistryKey::ReadBinary(LPCWSTR name, void* buffer, DWORD* size) {
  // A buffer without its size cannot be written safely.
  if (buffer && !size) return FALSE;
  if (!handle) return FALSE;
  DWORD type = 0;
  return RegQueryValueExW(handle, name, nullptr, &type, static_cast<BYTE*>(buffer), size) ==
         ERROR_SUCCESS;
}

BOOL RegistryKey::WriteBinary(LPCWSTR name, const void* data, DWORD size) {
  if (!data) return FALSE;
  written = TRUE;
  if (!handle) return FALSE;
  return RegSetValueExW(handle, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) ==
         ERROR_SUCCESS;
}

Text RegistryKey::ReadString(LPCWSTR name, LPCWSTR def) {
  if (!name) return Text();
  DWORD type = 0;
  DWORD size = 0;
  // The null buffer asks for the size alone; the text is fetched by the second query.
  if (handle && RegQueryValueExW(handle, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // size + 1 characters: room to spare for a terminating NUL whatever was stored,
    // an odd byte count included.
    std::vector<char16_t> buffer(size_t(size) + 1, u'\0');
    // A copy, because the query overwrites the count it is given.
    DWORD room = size;
    if (RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &room) == ERROR_SUCCESS)
      return Text(buffer.data());
  }
  if (!def) return Text();
  WriteString(name, def);
  return Text(def);
}

BOOL RegistryKey::WriteString(LPCWSTR name, LPCWSTR text) {
  if (!name || !text) return FALSE;
  written = TRUE;
  if (!handle) return FALSE;
  // The size is in bytes and includes the terminating NUL: "gif" takes (3 + 1) * 2 = 8.
  size_t bytes = (TextLength(text) + 1) * sizeof(char16_t);
  return RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        DWORD(bytes)) == ERROR_SUCCESS;
}
