// HKEY_CURRENT_USER kept in an SQLite database. Key paths compare without case and
// without leading, trailing or doubled backslashes; value names compare without
// case and keep the case they were first written with. The writes through one open
// key form one transaction, made durable by RegFlushKey and by RegCloseKey. A store
// that cannot be opened or is corrupt is set aside and a fresh one made (said once
// on standard error); a store that cannot be written makes the writes fail. The
// store's folder is made private (0700) and its file 0600 when it is first opened.
#pragma once

#include "platform/Types.h"

LONG RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);  // null data: size only; too small: ERROR_MORE_DATA
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameChars, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* size);  // in the order first written
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);
