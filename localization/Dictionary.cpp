#include "localization/Dictionary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "localization/MessageTexts.h"
#include "localization/src/RecordParser.h"
#include "platform/File.h"
#include "platform/Utf8.h"
#include "settings/RegistryKey.h"
#include "settings/SettingsCatalogue.h"

namespace {

constexpr char16_t DictionaryFileName[] = u"\\Calculator_eng.txt";
// Tops the window up from the file in the file's encoding: after the mark FF FE
// little-endian UTF-16 units, otherwise one character per byte (ISO-8859-1). A read
// that fails or returns nothing ends the file.
class TextReader {
 public:
  TextReader(HANDLE file, bool wide, uint64_t remaining)
      : file_(file), wide_(wide), remaining_(remaining) {}

  // Appends at most `room` characters at `out`; returns how many it appended.
  int Read(char16_t* out, int room) {
    if (atEnd_ || room <= 0) return 0;
    if (!wide_) {
      DWORD got = ReadBytes(bytes_, DWORD(room));
      Sniff(bytes_, got);
      for (DWORD i = 0; i < got; ++i) out[i] = char16_t(bytes_[i]);
      return int(got);
    }
    // A unit whose first byte came with the previous read is completed first; the
    // last single byte of a file of odd length is dropped.
    int units = 0;
    while (units == 0 && !atEnd_) {
      DWORD held = 0;
      if (carry_ >= 0) {
        bytes_[0] = BYTE(carry_);
        carry_ = -1;
        held = 1;
      }
      uint64_t want = std::min<uint64_t>(remaining_, uint64_t(2 * room) - held);
      DWORD got = ReadBytes(bytes_ + held, DWORD(want));
      remaining_ -= got;
      got += held;
      units = int(got / 2);
      for (int i = 0; i < units; ++i) {
        out[i] = char16_t(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
      }
      if (got % 2 != 0 && !atEnd_) carry_ = bytes_[got - 1];
    }
    return units;
  }

  // Bytes of an 8-bit file, for telling whether it is in fact UTF-8.
  void Sniff(const BYTE* bytes, DWORD count) {
    sniffer_.Add(std::string_view(reinterpret_cast<const char*>(bytes), count));
  }
  bool LooksLikeUtf8() const { return !wide_ && sniffer_.LooksLikeUtf8(); }

 private:
  DWORD ReadBytes(BYTE* into, DWORD want) {
    DWORD got = 0;
    if (want == 0 || !ReadFile(file_, into, want, &got, nullptr) || got == 0 || got > want) {
      atEnd_ = true;
      return 0;
    }
    return got;
  }

  HANDLE file_;
  bool wide_;
  uint64_t remaining_;  // UTF-16 mode reads no further than the size at opening
  bool atEnd_ = false;
  int carry_ = -1;
  Utf8Sniffer sniffer_;
  BYTE bytes_[2 * WindowChars];
};

}  // namespace

Dictionary::~Dictionary() { pairs.Clear(); }

bool Dictionary::Load(const Text& fileName) {
  utf8Lookalike.clear();
  HANDLE file = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;

  BYTE mark[2] = {0, 0};
  DWORD markBytes = 0;
  if (!ReadFile(file, mark, 2, &markBytes, nullptr) || markBytes > 2) markBytes = 0;
  DWORD sizeHigh = 0;
  DWORD sizeLow = GetFileSize(file, &sizeHigh);
  uint64_t size = (uint64_t(sizeHigh) << 32) | sizeLow;
  if (sizeLow == INVALID_FILE_SIZE && sizeHigh == 0) size = UINT64_MAX;  // unknown
  uint64_t remaining = size > markBytes ? size - markBytes : 0;

  bool wide = markBytes == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
  TextReader reader(file, wide, remaining);

  // Each record is read from a window of up to WindowChars characters and a NUL at
  // the current position. The text is read ahead in a larger buffer, so that a
  // record costs neither a read of its own nor moving the rest of the window.
  constexpr int BufferChars = 16 * WindowChars;
  std::vector<char16_t> buffer(BufferChars + 2);
  char16_t* text = buffer.data();
  int length = 0, position = 0;
  bool ended = false;
  if (!wide) {
    reader.Sniff(mark, markBytes);
    for (DWORD i = 0; i < markBytes; ++i) text[length++] = char16_t(mark[i]);
  }
  FieldBuffer source;
  FieldBuffer translation;
  for (;;) {
    if (length - position < WindowChars && !ended) {
      length -= position;
      std::memmove(text, text + position, size_t(length) * sizeof(char16_t));
      position = 0;
      while (length < BufferChars) {
        int got = reader.Read(text + length, std::min(WindowChars, BufferChars - length));
        if (got == 0) {
          ended = true;
          break;
        }
        length += got;
      }
    }
    const int end = std::min(length, position + WindowChars);
    const char16_t kept = text[end];
    text[end] = u'\0';
    int consumed = ParseRecord(text + position, source, translation);
    text[end] = kept;
    // A pair that does not fit in memory is lost; the others are still read. Past
    // the limit they are only counted.
    if (source.length > 0 && pairs.count < MaxPairs)
      pairs.Add(source.View(), translation.View());
    else if (source.length > 0)
      ++pairsNotRead;
    if (consumed == 0) break;
    position += consumed;
  }
  CloseHandle(file);
  utf8Lookalike = reader.LooksLikeUtf8() ? fileName : Text();
  return true;
}

void LoadDictionary(Dictionary& dictionary, BOOL& loaded, MessageTexts& messages) {
  RegistryKey key(HKEY_CURRENT_USER, SettingsKeyPath, TRUE, TRUE);
  Text folder = key.ReadString(AppPathName, DefaultAppPath);
  loaded = dictionary.Load(folder + DictionaryFileName) ? TRUE : FALSE;
  messages.Fill(dictionary, loaded);
}
