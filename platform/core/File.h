// Reading files by device path ("\Windows\Calculator_eng.txt"). Each component is
// matched without regard to case, empty components are skipped, ".." never leaves
// the device root, and the user's root is laid over the bundled one: a read takes
// the first that exists. Only GENERIC_READ with OPEN_EXISTING of regular files.
#pragma once

#include <string>

#include "platform/Types.h"

HANDLE CreateFileW(LPCWSTR devicePath, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);  // INVALID_HANDLE_VALUE
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
DWORD GetFileSize(HANDLE file, DWORD* high);
BOOL CloseHandle(HANDLE file);

// The host file a device path names (the first existing one over the overlay,
// or where it would be in the user's root); empty when it would leave the root.
std::string DeviceHostPath(LPCWSTR devicePath);
