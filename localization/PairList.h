// The pairs of the dictionary file: a source text and its translation, in file
// order, duplicates kept. It only stores and finds pairs; reading the file and
// applying translations are the Dictionary's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Text.h"

// Invariants: both arrays hold `count` texts (both absent when `count` is 0); pair i
// is (sources[i], translations[i]); no stored source is empty; a translation may be.
// Each text is its own NUL-terminated block, so a text never holds a NUL.
class PairList {
 public:
  PairList() = default;
  PairList(const PairList&) = delete;
  PairList& operator=(const PairList&) = delete;
  ~PairList() { Clear(); }

  // Appends copies of the two texts (each up to its first NUL); false when memory
  // runs out, and then the list still holds exactly the pairs it held before.
  bool Add(std::u16string_view source, std::u16string_view translation);
  void Clear();
  // Index of the first pair whose source equals the text unit for unit, or -1.
  int32_t IndexOf(std::u16string_view text) const;

  char16_t** sources = nullptr;
  char16_t** translations = nullptr;
  int32_t count = 0;

  // Every block of the list is (re)allocated through this; a test puts a failing
  // one in place to see what running out of memory does.
  static inline void* (*reallocate)(void* block, std::size_t bytes) = std::realloc;
};
