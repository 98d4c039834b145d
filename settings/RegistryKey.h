// One registry key opened for the length of one operation (load the dictionary,
// load the skin, save the engine ...) and closed by the destructor. Every read of a
// text or 32-bit value names a default that is written back when the value cannot
// be read, so the settings key always lists the values in force. Where the values
// are kept, and how a flush reaches the disk, is the platform's business.
#pragma once

#include "engine/Text.h"
#include "platform/Registry.h"
#include "platform/Types.h"

// The settings key under HKEY_CURRENT_USER. The same path without its leading
// backslash names the same key.
inline constexpr const char16_t* SettingsKeyPath = u"\\Software\\Tarnwell\\Vexo Calculator";

// A ReadDword default that is returned but never stored.
inline constexpr DWORD NoWriteBack = 0xDEF0;

class RegistryKey {
 public:
  // create: make the key (and any key above it) when missing; flushOnClose: flush
  // on closing when anything was written through the key. When the key cannot be
  // opened handle is null and every operation fails (reads give their defaults).
  RegistryKey(HKEY root, LPCWSTR path, BOOL create, BOOL flushOnClose);
  virtual ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // The stored 4 bytes, or def (written back unless it is NoWriteBack). The
  // write-back does not count as a write for the flush on closing.
  DWORD ReadDword(LPCWSTR name, DWORD def);
  BOOL WriteDword(LPCWSTR name, DWORD value);
  // Raw bytes have no default: a missing value fails and leaves buffer as it was.
  // A null buffer asks for the size only; on success *size is the stored size.
  BOOL ReadBinary(LPCWSTR name, void* buffer, DWORD* size);
  BOOL WriteBinary(LPCWSTR name, const void* data, DWORD size);
  // The stored text up to its first NUL, or def (written back, which counts as a
  // write); empty text when name is null, or when def is null and nothing is stored.
  Text ReadString(LPCWSTR name, LPCWSTR def);
  BOOL WriteString(LPCWSTR name, LPCWSTR text);

  HKEY handle;
  BOOL flushOnClose;
  BOOL written;  // only ever goes from false to true
};
