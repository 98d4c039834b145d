// A DWORD as the registry keeps it and the file formats write it: four bytes, the
// lowest first, whatever order the machine itself uses.
#pragma once

#include <array>

#include "platform/Types.h"

constexpr DWORD LittleEndianDword(const BYTE* bytes) {
  return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

constexpr std::array<BYTE, 4> LittleEndianBytes(DWORD value) {
  return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
}
