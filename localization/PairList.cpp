#include "localization/PairList.h"

#include <climits>
#include <cstring>

namespace {

// A NUL-terminated copy of the text up to its first NUL; null when memory runs out.
char16_t* CopyText(std::u16string_view text) {
  size_t length = text.find(u'\0');
  if (length == std::u16string_view::npos) length = text.size();
  auto* copy =
      static_cast<char16_t*>(PairList::reallocate(nullptr, (length + 1) * sizeof(char16_t)));
  if (copy == nullptr) return nullptr;
  if (length > 0) std::memcpy(copy, text.data(), length * sizeof(char16_t));
  copy[length] = u'\0';
  return copy;
}

// Grows an array of texts to `slots` entries; the old block stays valid on failure.
bool Grow(char16_t**& array, int32_t slots) {
  void* grown = PairList::reallocate(array, size_t(slots) * sizeof(char16_t*));
  if (grown == nullptr) return false;
  array = static_cast<char16_t**>(grown);
  return true;
}

}  // namespace

bool PairList::Add(std::u16string_view source, std::u16string_view translation) {
  // An empty source could never be looked up meaningfully and would match an
  // empty menu text; such a pair is refused like one that does not fit in memory.
  if (source.empty() || source.front() == u'\0' || count == INT32_MAX) return false;
  if (!Grow(sources, count + 1)) return false;
  // From here on a failure leaves the larger `sources` block in place; `count`
  // alone says how many slots are in use.
  if (!Grow(translations, count + 1)) return false;
  char16_t* sourceCopy = CopyText(source);
  if (sourceCopy == nullptr) return false;
  char16_t* translationCopy = CopyText(translation);
  if (translationCopy == nullptr) {
    std::free(sourceCopy);
    return false;
  }
  sources[count] = sourceCopy;
  translations[count] = translationCopy;
  ++count;
  return true;
}

void PairList::Clear() {
  for (int32_t i = 0; i < count; ++i) {
    std::free(sources[i]);
    std::free(translations[i]);
  }
  std::free(sources);
  std::free(translations);
  sources = nullptr;
  translations = nullptr;
  count = 0;
}

int32_t PairList::IndexOf(std::u16string_view text) const {
  for (int32_t i = 0; i < count; ++i) {
    if (std::u16string_view(sources[i]) == text) return i;
  }
  return -1;
}
