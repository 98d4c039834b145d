/*
 * Checks the strings, menus, accelerator table and icon that the program's resources hold, read
 * back through the Win32 loading calls. The fixture starts a device and registers those resources
 * before each test, and stops the device afterwards. Expected texts, command numbers and sizes are
 * written out here, so a change to a resource must be made in the test too. The menu tests go
 * further: they edit a loaded menu, build pop-ups at run time and check that destroying a menu
 * takes its pop-ups with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/src/ResourceObjects.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "settings/RegistryKey.h"
#include "shell/ProgramResources.h"

namespace {

using namespace resources;

// The device must be running before its resources are set. If it fails to start, the assertion
// leaves SetUp and googletest skips the test body, but TearDown still runs.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DeviceStart(DeviceConfig{}));
    DeviceSetResources(ProgramResources());
  }
  void TearDown() override { DeviceStop(); }
  HINSTANCE program = GetModuleHandleW(nullptr);
};

// The text of a string as the program loads it; LoadStringW counts what it copied.
std::u16string Loaded(UINT id) {
  // Filled with zeros, so an identifier without a string gives an empty text instead of leftovers.
  char16_t buffer[100] = {};
  int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 100);
  // The text is read up to the first zero, so comparing its size with the returned count shows
  // that the count leaves out the terminator.
  std::u16string text = buffer;
  EXPECT_EQ(length, int(text.size())) << "string " << id;
  return text;
}

// A second start finds the running calculator by its window's class and title.
TEST_F(ResourcesTest, TheMainWindowIsNamedByItsClassAndTitle) {
  EXPECT_EQ(Loaded(ClassNameString), u"CALC");
  EXPECT_EQ(Loaded(TitleString), u"Calculator");
}

TEST_F(ResourcesTest, TheDisplayShowsTextsInPlaceOfTheEnginesErrorCodes) {
  EXPECT_EQ(Loaded(ErrorMessageString), u"Error");
  EXPECT_EQ(Loaded(BigNumberMessageString), u"Result too large");
  EXPECT_EQ(Loaded(UndefinedMessageString), u"Undefined");
}

TEST_F(ResourcesTest, TheHeldKeysShowTheirHints) {
  EXPECT_EQ(Loaded(BackspaceHintString), u"Backspace");
  EXPECT_EQ(Loaded(SetMemoryHintString), u"Set Memory");
}

// The skin's full file name takes the place of %s, on a line of its own.
TEST_F(ResourcesTest, TheSkinErrorIsAFormatForTheFileName) {
  EXPECT_EQ(Loaded(SkinErrorString), u"Error. Cannot load the skin file:\n%s");
}

// Texts no code loads: the button of the menu-bar description, the path of the key
// the store opens, and "Done " with its last space.
TEST_F(ResourcesTest, TheTextsNoCodeLoadsStayAsTheyAre) {
  EXPECT_EQ(Loaded(EditString), u"Edit");
  EXPECT_EQ(Loaded(SettingsKeyString), u"\\Software\\Tarnwell\\Vexo Calculator");
  // Ties the resource to the constant in the settings code: changing one of them alone fails here.
  EXPECT_EQ(Loaded(SettingsKeyString), SettingsKeyPath);
  EXPECT_EQ(Loaded(DoneString), u"Done ");
}

TEST_F(ResourcesTest, LoadStringCutsToTheCapacityLessOne) {
  // Filled with x so that a terminator can only come from the call. With capacity 7, "Result too
  // large" is cut to its first six units and a zero.
  char16_t buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(LoadStringW(program, BigNumberMessageString, buffer, 7), 6);
  EXPECT_EQ(std::u16string(buffer), u"Result");
  // Capacity 1 has room for the terminator alone: the count is 0 and the first unit, 'R' until
  // now, becomes zero.
  EXPECT_EQ(LoadStringW(program, BigNumberMessageString, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(LoadStringW(program, BigNumberMessageString, buffer, 0), 0);
  EXPECT_EQ(LoadStringW(program, BigNumberMessageString, nullptr, 10), 0);
  EXPECT_EQ(LoadStringW(program, 2, buffer, 8), 0);                // no such string
  EXPECT_EQ(LoadStringW(nullptr, ClassNameString, buffer, 8), 4);  // null stands for the program
}

TEST_F(ResourcesTest, Menu102IsTheEditPopupWithCopyAndPaste) {
  HMENU menu = LoadMenuW(program, 102);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  char16_t text[4096];
  // The mask selects what is copied; the last two members are the text buffer and its capacity.
  MENUITEMINFOW info{44, MIIM_TYPE, 0, 0, 0, nullptr, nullptr, nullptr, 0, text, 4096};
  ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
  EXPECT_EQ(std::u16string(text), u"Edit");
  HMENU edit = GetSubMenu(menu, 0);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetSubMenu(menu, 1), nullptr);
  ASSERT_EQ(GetMenuItemCount(edit), 2);
  // A second structure, because the first one's mask does not ask for the command number. Both
  // write into the same text buffer, so each text is checked before the next call.
  MENUITEMINFOW id{44, MIIM_ID | MIIM_TYPE, 0, 0, 0, nullptr, nullptr, nullptr, 0, text, 4096};
  ASSERT_TRUE(GetMenuItemInfoW(edit, 1, TRUE, &id));
  EXPECT_EQ(id.wID, 40005u);
  EXPECT_EQ(std::u16string(text), u"Paste");
  EXPECT_FALSE(GetMenuItemInfoW(edit, 2, TRUE, &id));
  // By command the search reaches into the pop-up. The length came back as the
  // text's, so it is set again first.
  info.cch = 4096;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 40004, FALSE, &info));
  EXPECT_EQ(std::u16string(text), u"Copy");
  EXPECT_EQ(LoadMenuW(program, 101), nullptr);
  // The first call frees the menu and its pop-up, so the second is refused and the pop-up's handle
  // no longer counts items.
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(edit), -1);  // destroyed with its parent
}

TEST_F(ResourcesTest, MenuItemsTakeNewTextsAndStates) {
  HMENU menu = LoadMenuW(program, 102);
  HMENU edit = GetSubMenu(menu, 0);
  char16_t longText[300];
  // 299 letters and a terminator fill the array exactly; the length passed below leaves the
  // terminator out.
  std::fill_n(longText, 299, u'k');
  longText[299] = 0;
  MENUITEMINFOW set{44, MIIM_TYPE, 0, 0, 0, nullptr, nullptr, nullptr, 0, longText, 299};
  ASSERT_TRUE(SetMenuItemInfoW(edit, 0, TRUE, &set));
  // Room for five units gives four letters and a zero.
  char16_t small[5];
  MENUITEMINFOW get{44, MIIM_TYPE, 0, 0, 0, nullptr, nullptr, nullptr, 0, small, 5};
  ASSERT_TRUE(GetMenuItemInfoW(edit, 0, TRUE, &get));
  EXPECT_EQ(std::u16string(small), u"kkkk");
  // The short read above cut only the copy: the item still holds its 299 letters.
  char16_t whole[400];
  MENUITEMINFOW all{44, MIIM_TYPE, 0, 0, 0, nullptr, nullptr, nullptr, 0, whole, 400};
  ASSERT_TRUE(GetMenuItemInfoW(edit, 0, TRUE, &all));
  EXPECT_EQ(std::u16string(whole).size(), 299u);

  // The return value is the state before the call, so greying an enabled item answers MF_ENABLED.
  // Command 40005 and position 1 are the same item, which is why enabling it by position answers
  // MFS_GRAYED.
  EXPECT_EQ(EnableMenuItem(edit, 40005, MF_BYCOMMAND | MF_GRAYED), int(MF_ENABLED));
  EXPECT_EQ(GetMenuState(edit, 40005, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(edit, 1, MF_BYPOSITION | MF_ENABLED), int(MFS_GRAYED));
  EXPECT_EQ(GetMenuState(edit, 40005, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // An unknown command or a null menu gives -1, which cannot be mistaken for an earlier state.
  EXPECT_EQ(EnableMenuItem(edit, 9999, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(EnableMenuItem(nullptr, 40005, MF_GRAYED), -1);
  DestroyMenu(menu);
}

TEST_F(ResourcesTest, PopupsMadeAtRunTime) {
  HMENU top = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  EXPECT_TRUE(AppendMenuW(sub, MF_STRING | MF_GRAYED, 7, u"Seven"));
  // With MF_POPUP the item argument carries the handle of the pop-up instead of a command number.
  EXPECT_TRUE(AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Numbers"));
  // A menu inside itself would form a cycle, so the call is refused.
  EXPECT_FALSE(AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(top), u"Itself"));
  EXPECT_EQ(GetSubMenu(top, 0), sub);
  // Command 7 is in the inner pop-up, yet the search from the outer menu finds it, greyed as it
  // was appended.
  EXPECT_EQ(GetMenuState(top, 7, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // Only the outer menu is destroyed here, since the inner one goes with it.
  EXPECT_TRUE(DestroyMenu(top));
}

TEST_F(ResourcesTest, AcceleratorTable3HoldsControlAAndControlQ) {
  HACCEL table = LoadAcceleratorsW(program, 3);
  ASSERT_NE(table, nullptr);
  // Loading the table again returns the same handle, not a second copy.
  EXPECT_EQ(LoadAcceleratorsW(program, 3), table);
  ASSERT_EQ(table->entries.size(), 2u);
  EXPECT_EQ(table->entries[0].key, 'A');
  EXPECT_EQ(table->entries[0].cmd, 40003);
  EXPECT_EQ(table->entries[0].fVirt, FVIRTKEY | FNOINVERT | FCONTROL);
  EXPECT_EQ(table->entries[1].key, 'Q');
  EXPECT_EQ(table->entries[1].cmd, 1);
  EXPECT_EQ(LoadAcceleratorsW(program, 4), nullptr);
}

TEST_F(ResourcesTest, OnlyIconGroup105Exists) {
  EXPECT_EQ(LoadIconW(program, 101), nullptr);
  HICON icon = LoadIconW(program, 105);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->images.size(), 3u);
  int sizes[] = {64, 32, 16};
  // Images come largest first. The enlargement is checked below at one point: column 36, row 12 of
  // the 64-pixel image is column 9, row 3 of the 16-pixel one, as each small pixel covers a block
  // of 4 by 4.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(icon->images[i].width, sizes[i]);
    EXPECT_EQ(icon->images[i].pixels.size(), size_t(sizes[i] * sizes[i]));
  }
  // The same picture at every size: the 64-pixel image is the 16-pixel one enlarged.
  EXPECT_EQ(icon->images[0].pixels[size_t(12 * 64 + 36)],
            icon->images[2].pixels[size_t(3 * 16 + 9)]);
  EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
}

}  // namespace
