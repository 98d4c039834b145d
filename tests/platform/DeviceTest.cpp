/*
 * Runs the simulated device inside the test process: a test starts a device, makes windows,
 * injects input, pumps messages and then reads back pixels, window rectangles or the virtual
 * clock. Window procedures written here give the windows their behaviour. They have no access to
 * the test object, so they share data with the tests through globals, which a test sets up before
 * it relies on them. Time moves by Sleep and by the milliseconds given to DevicePump, which makes
 * exact times testable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "support/TempFolder.h"

namespace {

// Fills the client area with pure red, a colour the tests can look for at single pixels to see
// where a window is visible.
LRESULT PaintRed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &client, red);
    // The brush was passed to FillRect and never selected into the DC, so it can be deleted before
    // EndPaint.
    DeleteObject(red);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class DeviceTest : public ::testing::Test {
 protected:
  // A dpi of 0 leaves the choice to the device, which derives it from the screen size.
  void Start(int width, int height, int dpi = 0) {
    DeviceConfig config;
    config.width = width;
    config.height = height;
    config.dpi = dpi;
    ASSERT_TRUE(DeviceStart(config));
  }
  // Also runs after tests that stopped the device themselves or were refused a start, so
  // DeviceStop has to accept being called with nothing running.
  void TearDown() override { DeviceStop(); }

  // A private folder of this test, removed after it.
  std::string Folder() const { return folder_.Path(); }
  TempFolder folder_{"vexo-device"};

  // Leaves the class Red registered as well, which tests rely on when they create further windows
  // of that class themselves. The default position and size fill the screen below the top bar.
  HWND MakeRedWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintRed;
    wc.lpszClassName = u"Red";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"Red", u"Red title", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  }
};

TEST_F(DeviceTest, PaintedWindowShowsOnTheScreenBelowTheTopBar) {
  Start(240, 320);
  HWND window = MakeRedWindow();
  ASSERT_NE(window, nullptr);
  // Paints at once, without a pump, so the pixels can be read straight after it.
  UpdateWindow(window);
  int width = 0, height = 0;
  std::vector<uint32_t> screen = DeviceScreen(&width, &height);
  ASSERT_EQ(width, 240);
  ASSERT_EQ(height, 320);
  // The screen is stored row by row, so a pixel is at y * width + x; here that is row 100, column
  // 100.
  EXPECT_EQ(screen[size_t(100) * 240 + 100], 0xFF0000u);
  EXPECT_NE(screen[size_t(5) * 240 + 100], 0xFF0000u);  // the top bar
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.bottom, 320);
  EXPECT_EQ(WindowFromPoint(POINT{1, 1}), DeviceTopBar());
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), window);
}

struct DpiCase {
  int width, height, dpi, expectedDpi, bar;
};

TEST_F(DeviceTest, DefaultDpiFollowsTheScreenSize) {
  // The bar is 26 pixels high at 96 dpi and scales with the dpi: 26 * 192 / 96 is 52, and 26 * 131
  // / 96 is about 35.48, of which 35 remains. The 479 x 479 case lies just below the size at which
  // 192 becomes the default.
  for (DpiCase c :
       {DpiCase{240, 320, 0, 96, 26}, DpiCase{480, 640, 0, 192, 52}, DpiCase{640, 480, 0, 192, 52},
        DpiCase{479, 479, 0, 96, 26}, DpiCase{240, 320, 131, 131, 35}}) {
    Start(c.width, c.height, c.dpi);
    EXPECT_EQ(DeviceBarHeight(), c.bar) << c.width << "x" << c.height;
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), c.expectedDpi);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
    // Each case needs its own device, so this one is stopped before the next round starts another.
    DeviceStop();
  }
}

TEST_F(DeviceTest, RefusesImpossibleScreens) {
  DeviceConfig config;
  config.width = 0;
  EXPECT_FALSE(DeviceStart(config));
  config.width = 100000;
  EXPECT_FALSE(DeviceStart(config));
  // Back to a valid width, so that the refusal below must come from the dpi.
  config.width = 240;
  config.dpi = -1;
  EXPECT_FALSE(DeviceStart(config));
}

TEST_F(DeviceTest, ScreenshotWritesAPng) {
  Start(240, 320);
  UpdateWindow(MakeRedWindow());
  std::string path = Folder() + "/device-screenshot.png";
  ASSERT_TRUE(DeviceScreenshot(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[8] = {};
  ASSERT_EQ(std::fread(magic, 1, 8, f), 8u);
  std::fclose(f);
  std::remove(path.c_str());
  // A PNG file begins with the byte 0x89 followed by the letters PNG, so the letters start at
  // index 1.
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  // Missing folders are not created; the failure is reported by the return value.
  EXPECT_FALSE(DeviceScreenshot(Folder() + "/no/such/folder/x.png"));
}

TEST_F(DeviceTest, TheVirtualClockAdvancesWithSleepAndPumping) {
  Start(240, 320);
  EXPECT_EQ(DeviceClockMs(), 0u);
  Sleep(100);
  EXPECT_EQ(DeviceClockMs(), 100u);
  EXPECT_TRUE(DevicePump(250));
  EXPECT_EQ(DeviceClockMs(), 350u);
  // GetTickCount reads the same virtual clock: 100 from Sleep and 250 from the pump make 350.
  EXPECT_EQ(GetTickCount(), 350u);
}

TEST_F(DeviceTest, TheTopBarShowsTheTitleAndHoldsChildWindows) {
  Start(240, 320);
  int width = 0, height = 0;
  DevicePump();
  std::vector<uint32_t> empty = DeviceScreen(&width, &height);
  HWND window = MakeRedWindow();
  DevicePump();
  std::vector<uint32_t> titled = DeviceScreen(&width, &height);
  auto barPixels = [&](const std::vector<uint32_t>& screen) {
    // Rows are stored from the top, so the first 240 * bar height values are exactly the bar.
    return std::vector<uint32_t>(screen.begin(), screen.begin() + 240 * DeviceBarHeight());
  };
  EXPECT_NE(barPixels(empty), barPixels(titled));
  SetWindowTextW(window, u"Other");
  DevicePump();
  EXPECT_NE(barPixels(DeviceScreen(&width, &height)), barPixels(titled));

  // A child of the top bar at a negative place shows only its part inside the bar.
  HWND bar = WindowFromPoint(POINT{1, 1});
  ASSERT_EQ(bar, DeviceTopBar());
  // Placed at -10 with a height of 30, the child covers rows -10 to 19, so row 19 is red and row
  // 20 shows the bar again.
  HWND child = CreateWindowExW(0, u"Red", u"", WS_CHILD | WS_VISIBLE, 0, -10, 50, 30, bar, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  DevicePump();
  std::vector<uint32_t> screen = DeviceScreen(&width, &height);
  EXPECT_EQ(screen[size_t(0) * 240 + 10], 0xFF0000u);
  EXPECT_EQ(screen[size_t(19) * 240 + 10], 0xFF0000u);
  EXPECT_NE(screen[size_t(20) * 240 + 10], 0xFF0000u);
  EXPECT_EQ(WindowFromPoint(POINT{1, 1}), child);
}

TEST_F(DeviceTest, CharactersAndKeysGoToTheForegroundWindow) {
  Start(240, 320);
  InputChar(u'7');  // no window yet: nothing to take it
  DevicePump();
  HWND first = MakeRedWindow();
  HWND second = CreateWindowExW(0, u"Red", u"Second", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  DevicePump();
  InputChar(u'7');
  MSG msg{};
  // Takes the message off the queue without dispatching it, so the target window and the message
  // can be checked directly. The window created last is in the foreground and gets the character.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, second);
  EXPECT_EQ(msg.message, WM_CHAR);
  EXPECT_EQ(msg.wParam, u'7');
  SetForegroundWindow(first);
  InputKeyDown('Q', true);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, first);
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  DestroyWindow(first);
  // With the first window destroyed, the close goes to the second, whose default handling of it
  // destroys the window.
  InputClose();
  DevicePump();
  EXPECT_FALSE(IsWindow(second));
}

// A window that holds each typed character for 100 ms, as a typed key is held, and
// notes when each one was pressed and let go on the virtual clock.
struct Hold {
  WPARAM character;
  uint64_t pressedMs, releasedMs;
};
std::vector<Hold> Holds;

LRESULT HoldEachCharacter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CHAR) return DefWindowProcW(window, message, wParam, lParam);
  uint64_t pressed = DeviceClockMs();
  // Advances the virtual clock by 100 ms, unless other input is waiting, in which case the pause
  // ends early.
  Sleep(100);
  Holds.push_back({wParam, pressed, DeviceClockMs()});
  return 0;
}

TEST_F(DeviceTest, APauseGivesWayToWaitingInputOnly) {
  Start(240, 320);
  WNDCLASSW wc{};
  wc.lpfnWndProc = HoldEachCharacter;
  wc.lpszClassName = u"Holder";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"Holder", u"Holder", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  DevicePump();
  Holds.clear();
  // The expected times below are counted from here; the 1 uses up the first 100 ms, so the burst
  // begins at start + 100.
  const uint64_t start = DeviceClockMs();
  InputChar(u'1');  // alone: its whole hold, though the program posts itself a message
  PostMessageW(window, WM_USER, 0, 0);
  DevicePump();
  ASSERT_EQ(Holds.size(), 1u);
  EXPECT_EQ(Holds[0].releasedMs - Holds[0].pressedMs, 100u);

  Holds.clear();
  for (char16_t c : std::u16string(u"234")) InputChar(c);  // a burst: only its last key waits
  DevicePump();
  InputChar(u'5');
  InputClose();  // a close ends the program at once: the key still waiting never runs
  DevicePump();
  const Hold expected[] = {{u'2', start + 100, start + 100},
                           {u'3', start + 100, start + 100},
                           {u'4', start + 100, start + 200}};
  // Stops the test on a wrong count, because the loop indexes both lists by the same number.
  ASSERT_EQ(Holds.size(), std::size(expected));
  for (size_t i = 0; i < Holds.size(); ++i) {
    EXPECT_EQ(Holds[i].character, expected[i].character) << "key " << i;
    EXPECT_EQ(Holds[i].pressedMs, expected[i].pressedMs) << "key " << i;
    EXPECT_EQ(Holds[i].releasedMs, expected[i].releasedMs) << "key " << i;
  }
  EXPECT_FALSE(IsWindow(window));
}

// A small program on the runtime alone: a window that paints a bitmap and a text,
// a timer that changes the picture, and a captured drag that moves a child.
COLORREF Background = RGB(0, 0, 160);
HWND Dragged = nullptr;
POINT DragStart{0, 0};

LRESULT Program(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Mouse coordinates are signed 16-bit halves of lParam. During a captured drag they can be
  // negative: screen row 5 is client row 5 - 26 = -21, which would read as 65515 without the cast.
  POINT at{int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))};
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      RECT client{};
      GetClientRect(window, &client);
      HDC memory = CreateCompatibleDC(dc);
      // Made from the window's DC, because a new memory DC in GDI holds only a monochrome bitmap
      // and would pass that format on.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
      HBITMAP previous = SelectObject(memory, bitmap);
      HBRUSH brush = CreateSolidBrush(Background);
      FillRect(memory, &client, brush);
      DeleteObject(brush);
      SetTextColor(memory, RGB(255, 255, 255));
      SetBkMode(memory, TRANSPARENT);
      RECT text{0, 0, client.right, 40};
      DrawTextW(memory, u"Hello", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      // A bitmap can't be deleted while it is selected into a DC, so the earlier one is put back
      // first.
      SelectObject(memory, previous);
      DeleteObject(bitmap);
      DeleteDC(memory);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      Background = RGB(0, 160, 0);
      // Makes the timer fire once; wParam carries its id. The invalidation then brings a WM_PAINT
      // that uses the new colour.
      KillTimer(window, wParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(window);
      DragStart = at;
      return 0;
    case WM_LBUTTONUP: {
      ReleaseCapture();
      RECT r{};
      GetWindowRect(Dragged, &r);
      RECT parent{};
      GetWindowRect(window, &parent);
      // GetWindowRect gives screen coordinates but MoveWindow wants them relative to the parent,
      // so the parent's origin is subtracted before the distance dragged is added. In the test
      // below, x becomes 10 - 0 + 150 - 100 = 60.
      MoveWindow(Dragged, r.left - parent.left + at.x - DragStart.x,
                 r.top - parent.top + at.y - DragStart.y, r.right - r.left, r.bottom - r.top, TRUE);
      return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

TEST_F(DeviceTest, ASmallProgramRunsHeadlessAndShowsWhatItPainted) {
  Start(240, 320);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Program;
  wc.lpszClassName = u"Program";
  ASSERT_NE(RegisterClassW(&wc), 0);
  DestroyWindow(MakeRedWindow());  // registers the child's class
  HWND window = CreateWindowExW(0, u"Program", u"Program", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  Dragged = CreateWindowExW(0, u"Red", u"", WS_CHILD | WS_VISIBLE, 10, 100, 20, 20, window, nullptr,
                            nullptr, nullptr);
  ASSERT_TRUE(window && Dragged);
  // The timer handler changes this global, so it is set again in case the test runs more than once
  // in a process.
  Background = RGB(0, 0, 160);
  SetTimer(window, 1, 200, nullptr);
  // Lets no time pass, so the 200 ms timer isn't due and the first picture is still blue; the
  // later pump of 250 ms passes it.
  DevicePump();
  int top = DeviceBarHeight(), width = 0, height = 0;
  std::vector<uint32_t> screen = DeviceScreen(&width, &height);
  EXPECT_EQ(screen[size_t(top + 200) * 240 + 5], 0x0000A0u);
  int lettered = 0;
  for (int y = top; y < top + 40; ++y)
    for (int x = 0; x < 240; ++x) lettered += screen[size_t(y) * 240 + size_t(x)] != 0x0000A0u;
  EXPECT_GT(lettered, 40);  // the text

  DevicePump(250);
  screen = DeviceScreen(&width, &height);
  EXPECT_EQ(screen[size_t(top + 200) * 240 + 5], 0x00A000u);

  // Press beside the child, drag over the top bar and let go there: the capture
  // keeps the drag with the window, which moves its child by the way travelled.
  InputStylus(WM_LBUTTONDOWN, 100, top + 200);
  DevicePump();
  InputStylus(WM_MOUSEMOVE, 150, 5);
  InputStylus(WM_LBUTTONUP, 150, top + 150);
  DevicePump();
  EXPECT_EQ(GetCapture(), nullptr);
  RECT r{};
  GetWindowRect(Dragged, &r);
  // The drag went 50 right and 50 up, which takes the child from (10, 100) to (60, 50) in its
  // parent.
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.top, top + 50);
  screen = DeviceScreen(&width, &height);
  EXPECT_EQ(screen[size_t(top + 55) * 240 + 65], 0xFF0000u);
  // This point lay inside the child before the move, so it shows that the uncovered part of the
  // parent was painted again.
  EXPECT_EQ(screen[size_t(top + 105) * 240 + 15], 0x00A000u);
  std::string path = Folder() + "/small-program.png";
  EXPECT_TRUE(DeviceScreenshot(path));
  std::remove(path.c_str());
}

TEST_F(DeviceTest, ManyStartsAndStopsLeaveNothingBehind) {
  for (int i = 0; i < 20; ++i) {
    Start(240, 320);
    HWND window = MakeRedWindow();
    SetTimer(window, 7, 50, nullptr);
    // Nothing is pumped before the stop, so the device goes down with a window, a running timer
    // and an undelivered message, and the next round must start in spite of them.
    PostMessageW(window, WM_USER, 0, 0);
    DeviceStop();
  }
}

}  // namespace
