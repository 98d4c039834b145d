// The lookups of the Dictionary and where their results go: message buffers, the
// string table's texts, menu items and the buttons of the shell menu bar.
#include <algorithm>

#include "localization/Dictionary.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Window.h"

namespace {

constexpr int MenuTextChars = 4096;
constexpr int ButtonTextChars = 256;

// Copies at most capacity - 1 characters and a NUL; returns the characters copied.
int CopyCut(std::u16string_view text, char16_t* buffer, int capacity) {
  int length = int(std::min<size_t>(text.size(), size_t(capacity - 1)));
  std::copy_n(text.data(), length, buffer);
  buffer[length] = u'\0';
  return length;
}

// The text in a buffer up to its first NUL, never past its capacity.
std::u16string_view TextIn(const char16_t* buffer, int capacity) {
  std::u16string_view whole(buffer, size_t(capacity));
  return whole.substr(0, whole.find(u'\0'));
}

}  // namespace

Text Dictionary::FindTranslation(std::u16string_view text) const {
  int32_t i = pairs.IndexOf(text);
  if (i < 0) return Text();
  return Text(pairs.translations[i]);
}

int Dictionary::Translate(std::u16string_view text, char16_t* buffer, int capacity) const {
  if (buffer == nullptr || capacity < 1) return 0;
  Text translation = FindTranslation(text);
  return CopyCut(translation.empty() ? text : std::u16string_view(translation), buffer, capacity);
}

int Dictionary::LoadTranslatedString(HINSTANCE instance, UINT number, char16_t* buffer,
                                     int capacity) const {
  if (buffer == nullptr || capacity < 1) return 0;
  int n = LoadStringW(instance, number, buffer, capacity);
  if (n <= 0) return 0;
  buffer[capacity - 1] = u'\0';
  Text translation = FindTranslation(TextIn(buffer, capacity));
  if (!translation.empty()) n = CopyCut(translation, buffer, capacity);
  return n;
}

void Dictionary::TranslateMenu(HMENU menu) const {
  if (menu == nullptr) return;
  char16_t text[MenuTextChars];
  MENUITEMINFOW info;
  // The buffer is emptied too, so an item whose text is not given back (a
  // separator) is not taken for the item before it.
  auto prepare = [&] {
    info = MENUITEMINFOW{};
    info.cbSize = sizeof(MENUITEMINFOW);
    info.fMask = MIIM_TYPE;
    info.fType = 0;
    info.dwTypeData = text;
    info.cch = MenuTextChars;
    text[0] = u'\0';
  };
  prepare();
  for (UINT position = 0; GetMenuItemInfoW(menu, position, TRUE, &info); ++position) {
    text[MenuTextChars - 1] = u'\0';
    Text translation = FindTranslation(TextIn(text, MenuTextChars));
    if (!translation.empty()) {
      info.dwTypeData = translation.data();
      info.cch = UINT(translation.size());
      SetMenuItemInfoW(menu, position, TRUE, &info);
    }
    prepare();
    if (HMENU submenu = GetSubMenu(menu, int(position))) TranslateMenu(submenu);
  }
}

void Dictionary::TranslateMenuBar(HWND window) const {
  HWND bar = SHFindMenuBar(window);
  if (!IsWindow(bar)) return;
  LRESULT count = SendMessageW(bar, TB_BUTTONCOUNT, 0, 0);
  if (count <= 0) return;

  char16_t text[ButtonTextChars];
  TBBUTTONINFOW info{};
  info.cbSize = sizeof(TBBUTTONINFOW);
  info.dwMask = TBIF_TEXT | TBIF_LPARAM;
  info.pszText = text;
  for (LRESULT index = count - 1; index >= 0; --index) {
    TBBUTTON button{};
    if (SendMessageW(bar, TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button)) == 0) {
      continue;
    }
    text[0] = u'\0';
    info.lParam = 0;
    info.cchText = ButtonTextChars;
    if (SendMessageW(bar, TB_GETBUTTONINFOW, WPARAM(button.idCommand),
                     reinterpret_cast<LPARAM>(&info)) == 0) {
      continue;
    }
    text[ButtonTextChars - 1] = u'\0';
    Text translation = FindTranslation(TextIn(text, ButtonTextChars));
    if (!translation.empty()) {
      CopyCut(translation, text, ButtonTextChars);
      SendMessageW(bar, TB_SETBUTTONINFOW, WPARAM(button.idCommand),
                   reinterpret_cast<LPARAM>(&info));
    }
    if (HMENU menu = reinterpret_cast<HMENU>(info.lParam)) TranslateMenu(menu);
  }
}
