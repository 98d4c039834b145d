/*
 * Splits one record into two unescaped fields, the translation being read from where the source
 * field stopped.
 */
#include "localization/src/RecordParser.h"

int ParseField(const char16_t* text, int start, FieldBuffer& field) {
  field.length = 0;
  int position = start;
  while (text[position] != u'\0' && field.length < WindowChars) {
    char16_t c = text[position++];
    if (c == u'|' || c == u'\r' || c == u'\n') break;
    if (c == u'\\') {
      char16_t next = text[position];
      if (next == u'\0') break;  // a backslash at the very end is dropped
      ++position;
      // Decoded after the terminator test, so \| stores a bar instead of ending the field.
      c = next == u'n' ? u'\n' : next == u'r' ? u'\r' : next;
    }
    field.text[field.length++] = c;
  }
  field.text[field.length] = u'\0';
  return position;
}

int ParseRecord(const char16_t* text, FieldBuffer& source, FieldBuffer& translation) {
  int position = ParseField(text, 0, source);
  if (source.length > 0) {
    position = ParseField(text, position, translation);
  } else {
    translation.length = 0;
    translation.text[0] = u'\0';
  }
  // After "a|b" CR LF the field has consumed the CR; the LF goes here, or it would start an empty
  // record.
  if (text[position] == u'\r' || text[position] == u'\n') ++position;
  return position;
}
