// Menus and the shell menu bar translated in place, on the runtime's own menus and
// on the menu bar the shell builds from menu 102.
#include "DeviceFixture.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Window.h"

namespace {

std::u16string ItemText(HMENU menu, UINT position) {
  // Has to hold the 5000-character translation used below, or the comparison would see a cut text.
  std::vector<char16_t> text(8192, u'\0');
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_TYPE;
  info.dwTypeData = text.data();
  info.cch = UINT(text.size());
  if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return u"<none>";
  return text.data();
}

// A failed lookup leaves the zeroed structure alone and gives 0, which no item here uses.
UINT ItemId(HMENU menu, UINT position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID;
  GetMenuItemInfoW(menu, position, TRUE, &info);
  return info.wID;
}

class DictionaryMenuTest : public DeviceFixture {
 protected:
  // Pairs go straight into the dictionary without a file. A failed assertion leaves only this
  // helper, and the calling test goes on.
  void Use(const Pairs& pairs) {
    for (const auto& [source, translation] : pairs) {
      ASSERT_TRUE(dictionary.pairs.Add(source, translation));
    }
  }
  Dictionary dictionary;
};

TEST_F(DictionaryMenuTest, ItemsAndSubmenusAreTranslated) {
  // Built from the innermost menu outwards, because the parent item needs the handle of its
  // submenu.
  HMENU deep = CreatePopupMenu();
  AppendMenuW(deep, MF_STRING, 13, u"Paste");
  HMENU more = CreatePopupMenu();
  AppendMenuW(more, MF_STRING, 12, u"Copy");
  AppendMenuW(more, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), u"Deep");
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 10, u"Copy");
  AppendMenuW(menu, MF_STRING, 11, u"Keep");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"More");
  // Differs from the source "Copy" only in case and must stay as it is, since sources are matched
  // exactly.
  AppendMenuW(menu, MF_STRING, 14, u"copy");
  const std::u16string longText(5000, u'\u00FC');
  // "Keep" has an empty translation, which must leave the item's text alone instead of blanking
  // it.
  Use({{u"Copy", u"Kopieren"}, {u"Paste", longText}, {u"More", u"Mehr"}, {u"Keep", u""}});

  dictionary.TranslateMenu(menu);
  EXPECT_EQ(ItemText(menu, 0), u"Kopieren");
  EXPECT_EQ(ItemText(menu, 1), u"Keep");
  EXPECT_EQ(ItemText(menu, 2), u"Mehr");
  EXPECT_EQ(ItemText(menu, 3), u"copy");
  EXPECT_EQ(ItemText(more, 0), u"Kopieren");
  // "Deep" has no pair of its own, yet the menu below it is still translated.
  EXPECT_EQ(ItemText(more, 1), u"Deep");
  EXPECT_EQ(ItemText(deep, 0), longText);  // menu items take translations of any length
  // Only the texts change.
  EXPECT_EQ(ItemId(menu, 0), 10u);
  EXPECT_EQ(ItemId(deep, 0), 13u);
  EXPECT_EQ(GetSubMenu(menu, 2), more);
  EXPECT_EQ(GetSubMenu(more, 1), deep);
  EXPECT_EQ(GetMenuItemCount(menu), 4);

  // A null menu must be accepted without effect.
  dictionary.TranslateMenu(nullptr);
  // Destroys the two submenus as well, since they are attached to this menu.
  DestroyMenu(menu);
}

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Adds a real window to the menu tests, for the shell to attach its menu bar to. The bar is not
// made in SetUp, so that one test can do without it.
class DictionaryMenuBarTest : public DictionaryMenuTest {
 protected:
  void SetUp() override {
    DictionaryMenuTest::SetUp();
    // A failed assertion in the base SetUp returns only from that function, so without this check
    // the window would be created on a device that did not start.
    if (HasFatalFailure()) return;
    instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Plain;
    wc.hInstance = instance;
    wc.lpszClassName = u"L10nTestWindow";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"L10nTestWindow", u"Test", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(window, nullptr);
  }

  void CreateBar() {
    SHMENUBARINFO info{};
    info.cbSize = 36;
    info.hwndParent = window;
    // Makes the shell take 102 as the id of a menu resource.
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = 102;
    info.hInstRes = instance;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    bar = SHFindMenuBar(window);
    ASSERT_TRUE(IsWindow(bar));
    ASSERT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 1);
  }

  // The one button's text and menu, as the bar gives them.
  std::u16string ButtonText(HMENU* menu = nullptr) {
    // Works in two steps: the button at index 0 gives its command id, and that id then asks for
    // the text and the menu.
    TBBUTTON button{};
    EXPECT_NE(SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)), 0);
    // Longer than the 255 characters expected below, so it is not this buffer that cuts the long
    // text.
    char16_t text[512] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT | TBIF_LPARAM;
    info.pszText = text;
    info.cchText = 512;
    EXPECT_NE(SendMessageW(bar, TB_GETBUTTONINFOW, WPARAM(button.idCommand),
                           reinterpret_cast<LPARAM>(&info)),
              0);
    // The bar keeps the handle of the button's menu in the button's lParam.
    if (menu != nullptr) *menu = reinterpret_cast<HMENU>(info.lParam);
    return text;
  }

  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  HWND bar = nullptr;
};

// With (Copy, X) and (X, Y), Copy reads X once the bar is made and Y after the
// menu is translated again on opening: each pass looks up the current texts.
TEST_F(DictionaryMenuBarTest, ButtonAndItsMenuAreTranslated) {
  CreateBar();
  HMENU menu = nullptr;
  // Checks the untranslated texts first and takes the menu handle, which stays valid because
  // translation changes texts in place.
  ASSERT_EQ(ButtonText(&menu), u"Edit");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(ItemText(menu, 0), u"Copy");
  ASSERT_EQ(ItemText(menu, 1), u"Paste");
  Use({{u"Edit", u"Bearbeiten"}, {u"Copy", u"X"}, {u"X", u"Y"}});

  dictionary.TranslateMenuBar(window);
  EXPECT_EQ(ButtonText(), u"Bearbeiten");
  // One pass looks an item up once, so the new text X is not turned into Y straight away.
  EXPECT_EQ(ItemText(menu, 0), u"X");
  EXPECT_EQ(ItemText(menu, 1), u"Paste");
  dictionary.TranslateMenu(menu);
  EXPECT_EQ(ItemText(menu, 0), u"Y");
}

// The button's text is limited to 255 characters where menu items are not. Cutting it must not
// stop the pass before the button's menu.
TEST_F(DictionaryMenuBarTest, LongButtonTextIsCutAndTheMenuStillTranslated) {
  CreateBar();
  Use({{u"Edit", std::u16string(300, u'e')}, {u"Paste", u"Coller"}});
  dictionary.TranslateMenuBar(window);
  HMENU menu = nullptr;
  EXPECT_EQ(ButtonText(&menu), std::u16string(255, u'e'));
  EXPECT_EQ(ItemText(menu, 1), u"Coller");
}

// CreateBar is not called here, so there is no bar to find, and the null window must be accepted
// too.
TEST_F(DictionaryMenuBarTest, WindowWithoutMenuBarIsLeftAlone) {
  Use({{u"Edit", u"Bearbeiten"}});
  dictionary.TranslateMenuBar(window);
  dictionary.TranslateMenuBar(nullptr);
  // Translating must not create a bar either.
  EXPECT_EQ(SHFindMenuBar(window), nullptr);
}

}  // namespace
