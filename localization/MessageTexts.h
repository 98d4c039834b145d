// The three texts the display shows in place of the engine's error codes, taken
// from the string table and translated once at start-up; and the loading of
// string-table texts of any length. Painting them is the skin's business.
#pragma once

#include "engine/Text.h"
#include "platform/Types.h"

class Dictionary;

class MessageTexts {
 public:
  virtual ~MessageTexts();

  // The big-number, error and undefined strings, in that order, each through the dictionary when
  // `translate` (the dictionary file was read) is set: at most 259 characters then.
  void Fill(const Dictionary& dictionary, BOOL translate);

  Text bigNumberError;  // shown for "BigNumberError"; by default "Result too large"
  Text error;           // shown for "Error"
  Text undefined;       // shown for "Undefined"
};

// Room for a translated message or hint, its NUL included.
inline constexpr int MessageCapacity = 260;

// The program's own string-table text, whole whatever its length; empty when the
// string is missing. *loaded (when given) tells whether the last load returned
// any character.
Text LoadText(UINT number, BOOL* loaded = nullptr);
