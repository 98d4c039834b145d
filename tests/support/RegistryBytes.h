// Registry values as the bytes the store keeps: 32-bit values little-endian, texts
// as UTF-16LE with their terminating NUL.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

using Bytes = std::vector<BYTE>;

inline Bytes DwordBytes(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

inline Bytes TextBytes(const std::u16string& text) {
  Bytes bytes;
  for (char16_t c : text) {
    bytes.push_back(BYTE(c));
    bytes.push_back(BYTE(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}
