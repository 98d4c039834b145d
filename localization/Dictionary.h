// The user's dictionary: the pairs read once at start-up from the plain text file
// "Calculator_eng.txt", and the lookups that put translations into messages, menus
// and the menu bar. A text without a translation is left as the resources hold it.
// Where the file lives is the settings' business (the "AppPath" folder).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Text.h"
#include "localization/PairList.h"
#include "platform/Types.h"

class Dictionary {
 public:
  // The program shows a dozen texts; the pairs of a file beyond this many are
  // counted, not kept, so that a huge or hostile file costs bounded memory (ten
  // million tiny records took 836 MB and could leave nothing for the skin).
  static constexpr int MaxPairs = 1 << 16;

  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  virtual ~Dictionary();

  // Reads the file's pairs after those already held; true when the file could be
  // opened, even when it held none. The file is read through a window of a few
  // thousand characters, never whole.
  bool Load(const Text& fileName);

  // The translation of the first pair whose source is exactly the text; empty when
  // there is none (an empty stored translation counts as none).
  Text FindTranslation(std::u16string_view text) const;
  // The translation, or the text itself, cut to capacity - 1 characters and ended
  // by a NUL; returns the characters written (0 when capacity is below 1).
  int Translate(std::u16string_view text, char16_t* buffer, int capacity) const;
  // LoadStringW, then the string's translation in its place; 0 when the string is
  // missing.
  int LoadTranslatedString(HINSTANCE instance, UINT number, char16_t* buffer, int capacity) const;
  // Every item of the menu and of its submenus, each item before its submenu.
  void TranslateMenu(HMENU menu) const;
  // The shell menu bar of the window: each button's text, then its menu.
  void TranslateMenuBar(HWND window) const;

  PairList pairs;
  // The file loaded last when it is 8-bit text that looks like UTF-8 (what most
  // editors of this system save): read by the 8-bit rule, each of its characters
  // beyond ASCII came out as two or more. Empty otherwise.
  Text utf8Lookalike;
  int64_t pairsNotRead = 0;  // of the files loaded, past MaxPairs
};

class MessageTexts;

// Reads the dictionary file named by the settings into the dictionary, sets loaded
// to whether the file could be opened (0 or 1) and fills the message texts. Runs
// once, at start-up.
void LoadDictionary(Dictionary& dictionary, BOOL& loaded, MessageTexts& messages);
