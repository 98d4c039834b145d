#include "localization/MessageTexts.h"

#include <vector>

#include "localization/Dictionary.h"
#include "localization/src/TextLoading.h"
#include "platform/Resources.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int LoadStep = 256;
// A string-table entry holds at most 65535 units; beyond that a runtime that
// keeps filling every buffer would be at fault, and the text so far is taken.
constexpr int LoadLimit = 65536 + LoadStep;

Text TextOf(const std::vector<char16_t>& buffer) {
  size_t length = 0;
  while (length < buffer.size() && buffer[length] != u'\0') ++length;
  return Text(buffer.data(), length);
}

}  // namespace

MessageTexts::~MessageTexts() = default;

Text LoadText(UINT number, BOOL* loaded) {
  return LoadTextThrough(LoadStringW, GetModuleHandleW(nullptr), number, loaded);
}

Text LoadTextThrough(StringLoader load, HINSTANCE module, UINT number, BOOL* loaded) {
  std::vector<char16_t> buffer(LoadStep, u'\0');
  int got = load(module, number, buffer.data(), int(buffer.size()));
  // A string that filled the buffer may have been cut: load it again into a
  // buffer 256 characters larger until it no longer fills it.
  while (got >= int(buffer.size()) - 1 && int(buffer.size()) < LoadLimit) {
    buffer.assign(buffer.size() + LoadStep, u'\0');
    got = load(module, number, buffer.data(), int(buffer.size()));
  }
  buffer.back() = u'\0';
  if (loaded != nullptr) *loaded = got > 0 ? TRUE : FALSE;
  if (got <= 0) return Text();
  return TextOf(buffer);
}

void MessageTexts::Fill(const Dictionary& dictionary, BOOL translate) {
  struct Entry {
    UINT number;
    Text* text;
  };
  const Entry entries[] = {
      {resources::BigNumberMessageString, &bigNumberError},
      {resources::ErrorMessageString, &error},
      {resources::UndefinedMessageString, &undefined},
  };
  for (const Entry& entry : entries) {
    Text text = LoadText(entry.number);
    if (translate) {
      char16_t buffer[MessageCapacity];
      int length = dictionary.Translate(text, buffer, MessageCapacity);
      text.assign(buffer, size_t(length));
    }
    *entry.text = text;
  }
}
