// The records of the runtime's cache files (the glyph and picture caches): little-
// endian integers and runs of bytes, written one after another and read back with
// every length checked against what is left, so a broken file reads as false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/LittleEndian.h"

class CacheWriter {
 public:
  void U32(uint32_t v) {
    const auto bytes = LittleEndianBytes(DWORD(v));
    Bytes(bytes.data(), bytes.size());
  }
  void I64(int64_t v) {
    U32(uint32_t(uint64_t(v)));
    U32(uint32_t(uint64_t(v) >> 32));
  }
  void Bytes(const void* data, size_t count) { out.append(static_cast<const char*>(data), count); }
  std::string out;
};

class CacheReader {
 public:
  explicit CacheReader(std::string_view in) : in_(in) {}
  bool U32(uint32_t* v) {
    if (in_.size() < 4) return false;
    *v = LittleEndianDword(reinterpret_cast<const BYTE*>(in_.data()));
    in_.remove_prefix(4);
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = int32_t(u);
    return true;
  }
  bool I64(int64_t* v) {
    uint32_t low = 0, high = 0;
    if (!U32(&low) || !U32(&high)) return false;
    *v = int64_t(uint64_t(high) << 32 | low);
    return true;
  }
  bool Bytes(size_t count, std::string_view* bytes) {
    if (in_.size() < count) return false;
    *bytes = in_.substr(0, count);
    in_.remove_prefix(count);
    return true;
  }
  bool Done() const { return in_.empty(); }

 private:
  std::string_view in_;
};
