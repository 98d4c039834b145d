// The record syntax of the dictionary file, on one NUL-terminated window of text:
// "source|translation" ended by '|', CR or LF, with \n, \r and \x escapes. The
// window is filled by Dictionary::Load; these calls never read past its NUL.
#pragma once

#include <string_view>

// The reader never looks at more than this many characters at once; a longer
// record is cut there and reading goes on after the cut as at a new record.
inline constexpr int WindowChars = 4094;

// One field as read: room for a whole window's worth of characters and a NUL.
struct FieldBuffer {
  char16_t text[WindowChars + 2];
  int length = 0;

  std::u16string_view View() const { return {text, size_t(length)}; }
};

// Reads one field from text[start]; returns the position after its terminator, or
// the position of the NUL that ends the text (not consumed). A field that fills the
// buffer ends there, so a text longer than a window cannot overflow it.
int ParseField(const char16_t* text, int start, FieldBuffer& field);

// Reads a source field, then (only when the source is not empty) a translation
// field, then skips one CR or LF; returns the characters consumed (0 only when
// the text starts with its NUL).
int ParseRecord(const char16_t* text, FieldBuffer& source, FieldBuffer& translation);
