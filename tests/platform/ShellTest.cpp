/*
 * Drives the menu bar, its pop-up and the shell's activation and rotation handling with stylus and
 * key input, on a device started anew for each test. Input is delivered by DevicePump; the owner
 * window's procedure records what reaches it in the global Log, and the tests compare that with
 * the open menu's items and with pixels of the device screen. Start builds the window and the bar
 * and then empties Log, so a test sees only messages it caused itself. Tests that need another
 * screen size or a fresh menu stop the device and call Start again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "shell/ProgramResources.h"

namespace {

// One message as the owner window received it, kept with its parameters so that a test can tell
// which command or which setting change arrived.
struct Logged {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because the window procedure is a plain function without access to the fixture. It
// outlives the device, so Start clears it.
std::vector<Logged> Log;
// Read when a pop-up is about to open, so a test sets it before opening the menu. Start resets it
// to false.
bool GreyPaste = false;
SHACTIVATEINFO Activation{};

// Logs first and handles afterwards, so messages that return early are recorded too. Anything not
// handled here gets the default treatment.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log.push_back(Logged{message, wParam, lParam});
  switch (message) {
    case WM_INITMENUPOPUP:
      // The pop-up's handle comes in wParam. Command 40005, Paste, is set to enabled as well as
      // greyed, so the item follows the flag at each opening whatever state it had before.
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), 40005,
                     MF_BYCOMMAND | (GreyPaste ? MF_GRAYED : MF_ENABLED));
      return 0;
    case WM_SETTINGCHANGE: SHHandleWMSettingChange(window, wParam, lParam, &Activation); return 0;
    case WM_ACTIVATE: SHHandleWMActivate(window, wParam, lParam, &Activation, 0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Returns message numbers in order of arrival; 0 selects them all. Parameters are not included, so
// tests that need them read Log itself.
std::vector<UINT> Messages(UINT only) {
  std::vector<UINT> out;
  for (const Logged& l : Log)
    if (!only || l.message == only) out.push_back(l.message);
  return out;
}

// Holds the owner window and its menu bar. Start is separate from SetUp so that a test can call
// DeviceStop and then Start with a different size within the same test.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(240, 320); }
  void Start(int width, int height) {
    DeviceConfig config;
    config.width = width;
    config.height = height;
    ASSERT_TRUE(DeviceStart(config));
    DeviceSetResources(ProgramResources());
    // Log and the flag may still hold values from an earlier device, so they are reset before the
    // window is created and begins to receive messages.
    Log.clear();
    GreyPaste = false;
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = u"Owner";
    RegisterClassW(&wc);
    owner = CreateWindowExW(0, u"Owner", u"Calculator", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SHMENUBARINFO info{};
    info.cbSize = 36;
    info.hwndParent = owner;
    // The flag makes the number below the identifier of a menu resource. Without it the same
    // number names a menu-bar description, as the last test shows.
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = 102;
    info.hInstRes = GetModuleHandleW(nullptr);
    ASSERT_TRUE(SHCreateMenuBar(&info));
    // The call hands the new bar back in the structure it was given.
    bar = info.hwndMB;
    ASSERT_NE(bar, nullptr);
    // Delivers what creating the window and the bar left waiting, so that the clearing below
    // removes it and no later count includes it.
    DevicePump();
    Log.clear();
  }
  void TearDown() override { DeviceStop(); }

  // Pumps after both halves of the tap, so its effects can be checked as soon as this returns.
  void Tap(int x, int y) {
    InputStylus(WM_LBUTTONDOWN, x, y);
    InputStylus(WM_LBUTTONUP, x, y);
    DevicePump();
  }
  // A point on the first button, 20 pixels in from the bar's left edge and at half its height.
  POINT ButtonCentre() {
    RECT r{};
    GetWindowRect(bar, &r);
    return POINT{r.left + 20, (r.top + r.bottom) / 2};
  }
  // Screen row of the pop-up's item n: the pop-up's items end where the bar begins.
  POINT ItemCentre(int n, int items = 2) {
    // Counts rows upwards from the bar, leaving one pixel for the frame. On the 240 by 320 screen
    // the bar begins at 294, so with two items, item 0 is at 294 - 1 - 44 + 11 = 260 and item 1 at
    // 282. The sizes are not scaled, so this serves the 240-pixel screen only.
    RECT r{};
    GetWindowRect(bar, &r);
    int itemHeight = 22;
    return POINT{r.left + 30, r.top - 1 - (items - n) * itemHeight + itemHeight / 2};
  }

  // The pop-up of the bar's one button, Edit.
  HMENU EditPopup() {
    // The button with command 40001 keeps its pop-up's handle as its lParam. A zero answer means
    // the query failed, and the caller gets null.
    char16_t text[32];
    TBBUTTONINFOW info{};
    info.cbSize = 32;
    info.dwMask = TBIF_LPARAM;
    info.pszText = text;
    info.cchText = 32;
    return SendMessageW(bar, TB_GETBUTTONINFOW, 40001, reinterpret_cast<LPARAM>(&info))
               ? reinterpret_cast<HMENU>(info.lParam)
               : nullptr;
  }

  // Start sets both handles again, so a test that restarts the device must not go on using copies
  // taken before.
  HWND owner = nullptr;
  HWND bar = nullptr;
};

// Menu 102 has a single top-level pop-up, hence a single button. The bar spans the screen's width
// and touches its lower edge.
TEST_F(ShellTest, TheBarSitsAtTheBottomWithOneButtonPerPopup) {
  RECT r{};
  ASSERT_TRUE(GetWindowRect(bar, &r));
  EXPECT_EQ(r.bottom, 320);
  EXPECT_EQ(r.bottom - r.top, DeviceBarHeight());
  EXPECT_EQ(r.right - r.left, 240);
  EXPECT_EQ(SHFindMenuBar(owner), bar);
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 1);
  EXPECT_EQ(ShellMenuBarTexts(owner), std::vector<std::u16string>{u"Edit"});
}

TEST_F(ShellTest, ToolbarMessagesReadAndRenameTheButton) {
  TBBUTTON button{};
  ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
  // Index 1 is past the only button, and the next call has nowhere to put its result; both must
  // fail.
  EXPECT_FALSE(SendMessageW(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&button)));
  EXPECT_FALSE(SendMessageW(bar, TB_GETBUTTON, 0, 0));
  char16_t text[256] = {};
  TBBUTTONINFOW info{};
  info.cbSize = 32;
  info.dwMask = TBIF_TEXT | TBIF_LPARAM;
  info.pszText = text;
  info.cchText = 256;
  // TB_GETBUTTON takes an index, but this message takes the command number, so the number is
  // carried over from the button read above.
  ASSERT_NE(SendMessageW(bar, TB_GETBUTTONINFOW, WPARAM(button.idCommand),
                         reinterpret_cast<LPARAM>(&info)),
            0);
  EXPECT_EQ(std::u16string(text), u"Edit");
  HMENU popup = reinterpret_cast<HMENU>(info.lParam);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(GetMenuItemCount(popup), 2);
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 12345, reinterpret_cast<LPARAM>(&info)), 0);

  info.cchText = 3;  // cut to capacity - 1
  SendMessageW(bar, TB_GETBUTTONINFOW, WPARAM(button.idCommand), reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(std::u16string(text), u"Ed");

  char16_t renamed[] = u"Bearbeiten";
  // With only the text in the mask, the lParam still in the structure is not written, and the
  // button keeps its pop-up.
  info.dwMask = TBIF_TEXT;
  info.pszText = renamed;
  ASSERT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, WPARAM(button.idCommand),
                           reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(ShellMenuBarTexts(owner), std::vector<std::u16string>{u"Bearbeiten"});
}

TEST_F(ShellTest, TappingTheButtonPreparesThenShowsThePopup) {
  int width = 0, height = 0;
  // Kept to show both that the pop-up appears and that closing it restores the whole screen.
  std::vector<uint32_t> before = DeviceScreen(&width, &height);
  POINT b = ButtonCentre();
  Tap(b.x, b.y);
  // The owner is asked exactly once to prepare the pop-up, which is its chance to grey items.
  ASSERT_EQ(Messages(WM_INITMENUPOPUP).size(), 1u);
  std::vector<std::pair<std::u16string, bool>> items = ShellOpenMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], std::make_pair(std::u16string(u"Copy"), true));
  EXPECT_EQ(items[1], std::make_pair(std::u16string(u"Paste"), true));
  std::vector<uint32_t> after = DeviceScreen(&width, &height);
  POINT copy = ItemCentre(0);
  // One pixel in the row of Copy is enough to show that something was drawn there; 240 is the
  // width of a screen row.
  EXPECT_NE(before[size_t(copy.y) * 240 + size_t(copy.x)],
            after[size_t(copy.y) * 240 + size_t(copy.x)]);

  Log.clear();
  Tap(copy.x, copy.y);
  ASSERT_EQ(Messages(WM_COMMAND).size(), 1u);
  // Reads the last logged message, so the command must also be the final thing the owner received.
  EXPECT_EQ(Log.back().wParam, 40004u);
  EXPECT_TRUE(ShellOpenMenuItems().empty());
  EXPECT_EQ(DeviceScreen(&width, &height), before);  // nothing of the pop-up is left
}

TEST_F(ShellTest, ThePopupIsFramedOnEverySide) {
  for (int side : {240, 480}) {
    SCOPED_TRACE(side);
    // SetUp has already started a device, so it is stopped before one of the size under test is
    // started: 240 by 320, then 480 by 640.
    DeviceStop();
    Start(side, side * 4 / 3);
    const int frame = side / 240;  // one pixel at 96 DPI
    int width = 0, height = 0;
    std::vector<uint32_t> before = DeviceScreen(&width, &height);
    POINT b = ButtonCentre();
    Tap(b.x, b.y);
    ASSERT_EQ(ShellOpenMenuItems().size(), 2u);
    std::vector<uint32_t> after = DeviceScreen(&width, &height);
    auto at = [&](int x, int y) { return after[size_t(y) * width + size_t(x)] & 0xFFFFFF; };
    // The pop-up is what changed above the bar.
    RECT barRect{};
    GetWindowRect(bar, &barRect);
    // Starts inside out, with left at the width and right at -1, so the first changed pixel sets
    // all four edges. If nothing changed, left stays greater than right and the assertion after
    // the loop fails.
    RECT r{width, height, -1, -1};
    for (int y = 0; y < barRect.top; ++y)
      for (int x = 0; x < width; ++x)
        if (before[size_t(y) * width + x] != after[size_t(y) * width + x])
          r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                   std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
    ASSERT_LT(r.left, r.right);
    EXPECT_EQ(r.bottom, barRect.top);
    // The corner pixel supplies the frame's colour, and the other edge pixels are compared with
    // it.
    const uint32_t colour = at(r.left, r.top);
    EXPECT_NE(colour, at(r.left + frame, r.top + frame));  // the frame is not the inside
    int off = 0;
    // Walks one ring for each pixel of frame thickness and counts the pixels that differ. A single
    // total gives one failure instead of hundreds.
    for (int i = 0; i < frame; ++i) {
      for (int x = r.left; x < r.right; ++x)
        off += (at(x, r.top + i) != colour) + (at(x, r.bottom - 1 - i) != colour);
      for (int y = r.top; y < r.bottom; ++y)
        off += (at(r.left + i, y) != colour) + (at(r.right - 1 - i, y) != colour);
    }
    EXPECT_EQ(off, 0);
    // Seen against a black face and a white one alike.
    const int brightness = int(colour >> 16) + int((colour >> 8) & 0xFF) + int(colour & 0xFF);
    // The sum of the three channels must lie between 192 and 576, an average of 64 to 192 each,
    // which keeps it away from black and from white.
    EXPECT_GT(brightness, 3 * 64);
    EXPECT_LT(brightness, 3 * 192);
  }
}

TEST_F(ShellTest, GreyedItemsAreShownButCannotBeChosen) {
  // Must be set before the tap, because the owner applies it while the pop-up is opening.
  GreyPaste = true;
  POINT b = ButtonCentre();
  Tap(b.x, b.y);
  std::vector<std::pair<std::u16string, bool>> items = ShellOpenMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[1].second);
  POINT paste = ItemCentre(1);
  Tap(paste.x, paste.y);
  EXPECT_TRUE(Messages(WM_COMMAND).empty());
  EXPECT_EQ(ShellOpenMenuItems().size(), 2u);  // still open
  // A greyed item and an index past the end are both refused without closing the menu, so the
  // choice of item 0 below still works.
  EXPECT_FALSE(ShellChooseMenuItem(1));
  EXPECT_FALSE(ShellChooseMenuItem(7));
  EXPECT_TRUE(ShellChooseMenuItem(0));
  // The command reaches the owner when messages are pumped, so it is counted only after this.
  DevicePump();
  ASSERT_EQ(Messages(WM_COMMAND).size(), 1u);
  EXPECT_EQ(Log.back().wParam, 40004u);
}

TEST_F(ShellTest, EscapeOrATapOutsideClosesThePopupAndGoesNoFurther) {
  ASSERT_TRUE(ShellOpenMenu(owner, 0));
  // Escape is tried first as a key down and further below as a character; either form closes the
  // menu, and neither reaches the owner.
  InputKeyDown(VK_ESCAPE, false);
  DevicePump();
  EXPECT_TRUE(ShellOpenMenuItems().empty());
  EXPECT_TRUE(Messages(WM_KEYDOWN).empty());

  ASSERT_TRUE(ShellOpenMenu(owner, 0));
  InputChar(u'7');  // the open menu takes the keyboard
  InputChar(0x1B);
  DevicePump();
  EXPECT_TRUE(ShellOpenMenuItems().empty());
  EXPECT_TRUE(Messages(WM_CHAR).empty());

  ASSERT_TRUE(ShellOpenMenu(owner, 0));
  Log.clear();
  // This point lies over the owner, well above the pop-up. The first tap is used up closing the
  // menu; only the second arrives as a button press.
  Tap(200, 100);
  EXPECT_TRUE(ShellOpenMenuItems().empty());
  EXPECT_TRUE(Messages(WM_LBUTTONDOWN).empty());
  Tap(200, 100);
  EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);
  // The bar has one button, so there is no pop-up at index 1.
  EXPECT_FALSE(ShellOpenMenu(owner, 1));
}

// Keys as the desktop host hands them over: the arrows, Home and End as key downs,
// Return, Space, Escape and letters as characters.
void Press(const std::string& key) {
  // Each key has either a virtual key or a character; the zero in the other column means that
  // nothing is sent that way.
  const struct {
    const char* name;
    WORD virtualKey;
    char16_t unit;
  } named[] = {
      {"Down", VK_DOWN, 0}, {"Up", VK_UP, 0},   {"Home", VK_HOME, 0}, {"End", VK_END, 0},
      {"Return", 0, u'\r'}, {"Space", 0, u' '}, {"Escape", 0, 0x1B},
  };
  for (const auto& n : named)
    if (key == n.name) {
      if (n.virtualKey) InputKeyDown(n.virtualKey, false);
      if (n.unit) InputChar(n.unit);
      return;
    }
  // Any other name must be a single character, so a misspelt key name fails instead of typing its
  // first letter. Nothing is pumped here; callers do that after the last key.
  ASSERT_EQ(key.size(), 1u) << key;
  InputChar(char16_t(key[0]));
}

// The device's pixels for a length at 96 DPI: the bar is 26 of them high.
int Scaled(int length) { return length * DeviceBarHeight() / 26; }

// The item whose row shows the highlight, -1 for none: the row's colour beside its
// text, which is the pop-up's white on every other row.
int LitRow(HWND bar, int items) {
  // The number of items matters because rows are counted up from the bar: a wrong count would
  // sample the wrong rows. The sample sits three scaled pixels from the left, inside the frame.
  int width = 0, height = 0;
  std::vector<uint32_t> screen = DeviceScreen(&width, &height);
  RECT r{};
  GetWindowRect(bar, &r);
  const int itemHeight = Scaled(22);
  int lit = -1;
  for (int n = 0; n < items; ++n) {
    int y = r.top - Scaled(1) - (items - n) * itemHeight + itemHeight / 2;
    uint32_t pixel = screen[size_t(y) * width + size_t(r.left + Scaled(3))] & 0xFFFFFF;
    if (pixel == 0xFFFFFF) continue;
    // Looking on after the first hit is what reveals a second lit row. The failure does not stop
    // the loop, and the lower row is returned.
    EXPECT_EQ(lit, -1) << "two rows are lit";
    lit = n;
  }
  return lit;
}

TEST_F(ShellTest, KeysMoveTheHighlightAndChooseAnItem) {
  // Copy and Paste are commands of the loaded menu; Clear is the number given to the item this
  // test adds.
  constexpr UINT Copy = 40004, Paste = 40005, Clear = 40099;
  const struct {
    std::vector<std::string> keys;
    int lit;         // the highlighted item afterwards, -1 for none
    UINT chosen;     // the command posted, 0 for none (the menu stays open)
    bool greyPaste;  // the owner greys Paste
    bool clearItem;  // a third item, "Clear", that begins as Copy does
  } cases[] = {
      {{}, -1, 0, false, false},  // opened from the keyboard, nothing is highlighted
      {{"Down"}, 0, 0, false, false},
      {{"Down", "Down"}, 1, 0, false, false},
      {{"Down", "Down", "Down"}, 0, 0, false, false},  // round again
      {{"Up"}, 1, 0, false, false},
      {{"Up", "Up"}, 0, 0, false, false},
      {{"End"}, 1, 0, false, false},
      {{"End", "Home"}, 0, 0, false, false},
      {{"Down", "Return"}, -1, Copy, false, false},
      {{"Down", "Down", "Return"}, -1, Paste, false, false},
      {{"Down", "Down", "Space"}, -1, Paste, false, false},
      {{"Return"}, -1, 0, false, false},  // nothing highlighted, nothing chosen
      {{"Space"}, -1, 0, false, false},
      {{"p"}, -1, Paste, false, false},  // the only item of its letter is chosen
      {{"C"}, -1, Copy, false, false},
      {{"x"}, -1, 0, false, false},
      {{"7"}, -1, 0, false, false},           // a key of the calculator, taken by the menu
      {{"Down", "Down"}, 0, 0, true, false},  // greyed items are passed over
      {{"End"}, 0, 0, true, false},
      {{"Up"}, 0, 0, true, false},
      {{"Down", "Down", "Return"}, -1, Copy, true, false},
      {{"p"}, -1, 0, true, false},
      {{"c"}, 0, 0, false, true},  // several of a letter: each press the next
      {{"c", "c"}, 2, 0, false, true},
      {{"c", "c", "c"}, 0, 0, false, true},
      {{"Down", "Down", "c"}, 2, 0, false, true},
      {{"c", "c", "Return"}, -1, Clear, false, true},
      {{"c", "Down", "Return"}, -1, Paste, false, true},
  };
  // With Clear added, Copy is item 0, Paste 1 and Clear 2. Pressing c twice therefore goes from 0
  // to 2 and a third press returns to 0, while c after two Downs searches on from Paste and also
  // lands on 2.
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& key : c.keys) trace += key + " ";
    SCOPED_TRACE(trace + (c.greyPaste ? "(Paste greyed)" : "") + (c.clearItem ? "(Clear)" : ""));
    // A fresh device for each case, so an added item, a greyed one or a highlight cannot carry
    // over into the next.
    DeviceStop();
    Start(240, 320);
    GreyPaste = c.greyPaste;
    // Fetched after the restart, since each Start creates a new bar.
    HMENU popup = EditPopup();
    ASSERT_NE(popup, nullptr);
    if (c.clearItem) AppendMenuW(popup, MF_STRING, Clear, u"Clear");
    const int items = GetMenuItemCount(popup);
    ASSERT_TRUE(ShellOpenMenu(owner, 0));
    DevicePump();
    // Opening the menu has already sent messages to the owner; only those caused by the keys
    // should count.
    Log.clear();
    for (const std::string& key : c.keys) Press(key);
    DevicePump();
    // Keeps whole records, because the command number is in wParam, which Messages leaves out.
    std::vector<Logged> commands;
    for (const Logged& l : Log)
      if (l.message == WM_COMMAND) commands.push_back(l);
    EXPECT_TRUE(Messages(WM_CHAR).empty()) << "a key reached the window";
    EXPECT_TRUE(Messages(WM_KEYDOWN).empty()) << "a key reached the window";
    // A choice closes the menu, so no row is left to inspect and the lit column is not used for
    // those cases. Otherwise the menu must still be open with the expected row lit.
    if (c.chosen) {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].wParam, c.chosen);
      EXPECT_TRUE(ShellOpenMenuItems().empty());
    } else {
      EXPECT_TRUE(commands.empty());
      ASSERT_FALSE(ShellOpenMenuItems().empty());
      EXPECT_EQ(LitRow(bar, items), c.lit);
    }
  }
}

TEST_F(ShellTest, EscapeClosesAMenuOpenedFromTheKeyboardAndTheHighlightGoesWithIt) {
  ASSERT_TRUE(ShellOpenMenu(owner, 0));
  Press("Down");
  Press("Escape");
  DevicePump();
  EXPECT_TRUE(ShellOpenMenuItems().empty());
  // Reopened after Down had lit the first item, to show that the highlight is not remembered.
  ASSERT_TRUE(ShellOpenMenu(owner, 0));
  DevicePump();
  EXPECT_EQ(LitRow(bar, 2), -1);  // a new opening starts without a highlight
  // A tap on an item after a key moved elsewhere chooses the tapped one.
  Press("Down");
  POINT paste = ItemCentre(1);
  Log.clear();
  Tap(paste.x, paste.y);
  ASSERT_EQ(Messages(WM_COMMAND).size(), 1u);
  EXPECT_EQ(Log.back().wParam, 40005u);
}

TEST_F(ShellTest, TheHighlightFillsItsWholeRowAtEveryScale) {
  for (int side : {240, 480}) {
    SCOPED_TRACE(side);
    DeviceStop();
    Start(side, side * 4 / 3);
    ASSERT_TRUE(ShellOpenMenu(owner, 0));
    // Moves the highlight to the last item, whose row lies directly above the frame and is easy to
    // locate from the bar.
    Press("End");
    DevicePump();
    int width = 0, height = 0;
    std::vector<uint32_t> screen = DeviceScreen(&width, &height);
    RECT r{};
    GetWindowRect(bar, &r);
    const int frame = Scaled(1), itemHeight = Scaled(22);
    auto at = [&](int x, int y) { return screen[size_t(y) * width + size_t(x)] & 0xFFFFFF; };
    // The last row ends on the frame above the bar; it is lit edge to edge, in one
    // colour, and the row above it is not.
    const int bottom = r.top - frame, top = bottom - itemHeight;
    const uint32_t lit = at(r.left + frame, top);
    EXPECT_NE(lit, 0xFFFFFFu);
    for (int y = top; y < bottom; ++y) EXPECT_EQ(at(r.left + frame, y), lit) << y;
    EXPECT_EQ(at(r.left + frame, top - 1), 0xFFFFFFu);
  }
}

TEST_F(ShellTest, RotationResizesAFullScreenWindowAndMovesTheBar) {
  // As the program does: the window ends where the menu bar begins.
  MoveWindow(owner, 0, DeviceBarHeight(), 240, 320 - 2 * DeviceBarHeight(), FALSE);
  Log.clear();
  // No pump follows, so the messages checked below must have arrived by the time this returns.
  DeviceRotate();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  ASSERT_FALSE(Messages(WM_SETTINGCHANGE).empty());
  // The reset notice has to be the first message, ahead of the new size.
  EXPECT_EQ(Log[0].wParam, SETTINGCHANGE_RESET);
  auto sizes = Messages(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  RECT r{};
  GetWindowRect(owner, &r);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.top, DeviceBarHeight());
  // The window spanned 26 to 294 on the 320-high screen; on the 240-high one it spans 26 to 214,
  // again ending where the bar begins.
  EXPECT_EQ(r.bottom, 240 - DeviceBarHeight());
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.bottom, 240);
  EXPECT_EQ(r.right, 320);
  GetWindowRect(DeviceTopBar(), &r);
  EXPECT_EQ(r.right, 320);

  Log.clear();
  // Changing the separator also announces a setting change, but with wParam 0, which sets it apart
  // from a rotation, and the window keeps its size.
  DeviceSetDecimalSeparator(u",");
  ASSERT_EQ(Messages(WM_SETTINGCHANGE).size(), 1u);
  EXPECT_EQ(Log[0].wParam, 0u);
  EXPECT_TRUE(Messages(WM_SIZE).empty());
}

TEST_F(ShellTest, ADestroyedBarIsGoneAndActivationIsRecorded) {
  // The owner stays alive, so the calls below show that it no longer has a bar and that no menu
  // can be opened from it.
  EXPECT_TRUE(DestroyWindow(bar));
  EXPECT_EQ(SHFindMenuBar(owner), nullptr);
  EXPECT_FALSE(ShellOpenMenu(owner, 0));
  // Without a structure to record the activation in, the call fails; with one, it succeeds and
  // sets fActive.
  EXPECT_FALSE(SHHandleWMActivate(owner, WA_ACTIVE, 0, nullptr, 0));
  SHACTIVATEINFO info{};
  info.cbSize = 12;
  EXPECT_TRUE(SHHandleWMActivate(owner, WA_ACTIVE, 0, &info, 0));
  EXPECT_EQ(info.fActive, 1u);
  SHMENUBARINFO none{};
  // Neither a structure of zeros, which names no parent, nor a null pointer gives a bar.
  EXPECT_FALSE(SHCreateMenuBar(&none));
  EXPECT_FALSE(SHCreateMenuBar(nullptr));
}

TEST_F(ShellTest, TheBarCanBeBuiltFromItsDescription) {
  // The flag that Start sets is left out and so is the module handle, so 102 is looked up as a
  // menu-bar description. The result must match the bar made from the menu: one Edit button,
  // command 40001, with two items.
  SHMENUBARINFO info{};
  info.cbSize = 36;
  info.hwndParent = owner;
  info.nToolBarId = 102;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  // The new bar replaces the old one (whose handle the new one may reuse).
  EXPECT_EQ(SHFindMenuBar(owner), info.hwndMB);
  // If the new bar took over the old handle, that handle is a live window again, so the check
  // applies only when the two differ.
  if (bar != info.hwndMB) {
    EXPECT_FALSE(IsWindow(bar));
  }
  TBBUTTON button{};
  ASSERT_TRUE(SendMessageW(info.hwndMB, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
  EXPECT_EQ(button.idCommand, 40001);
  EXPECT_EQ(ShellMenuBarTexts(owner), std::vector<std::u16string>{u"Edit"});
  ASSERT_TRUE(ShellOpenMenu(owner, 0));
  EXPECT_EQ(ShellOpenMenuItems().size(), 2u);
}

}  // namespace
