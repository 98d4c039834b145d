/*
 * Exercises a Win32-style window layer on a 240 by 320 device with a virtual clock and no real
 * display. Each test gets a freshly started device and creates windows whose procedure appends the
 * messages it receives to one shared log and fills its client area with one shared colour. Input,
 * invalidation and timers are set up first, then a pump, an update or a message loop delivers
 * them, and the test compares the log or reads back composed screen pixels. Because log and colour
 * are shared, tests clear the log and set the colour just before the step they judge.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "shell/ProgramResources.h"

namespace {

struct Logged {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Holds the messages of all recording windows in order of arrival, so it also shows the order
// between windows. Creation messages land here too, which is why tests empty it before the step of
// interest.
std::vector<Logged> Log;
// Read when WM_PAINT is handled, not when a window is made or invalidated: a change shows only in
// pixels painted afterwards, so the colour of a pixel tells which paint wrote it.
COLORREF PaintColor = RGB(255, 0, 0);
// Overwritten at each WM_DESTROY, so it keeps the answer for the window destroyed last.
bool AliveInDestroy = false;

// Logs before it handles, so a message sent from inside another follows it in the log: the
// WM_ERASEBKGND that BeginPaint sends comes after WM_PAINT. Whatever is not WM_PAINT still gets
// default handling, which the close test relies on to have its window destroyed.
LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log.push_back(Logged{window, message, wParam, lParam});
  if (message == WM_DESTROY) AliveInDestroy = IsWindow(window);
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(PaintColor);
    FillRect(dc, &client, brush);  // the whole client: the clip keeps it to the invalid part
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<UINT> MessagesOf(HWND window) {
  std::vector<UINT> out;
  for (const Logged& l : Log)
    if (l.window == window) out.push_back(l.message);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceConfig config;
    ASSERT_TRUE(DeviceStart(config));
    DeviceSetResources(ProgramResources());
    Log.clear();
    PaintColor = RGB(255, 0, 0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = u"Recorder";
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(RegisterClassW(&wc), 0);
  }
  void TearDown() override { DeviceStop(); }

  // Takes edges and passes on a width and height: {10, 10, 50, 40} becomes 40 by 30. CW_USEDEFAULT
  // has to go through untouched, since subtracting one default from another would ask for a size
  // of 0.
  HWND Make(DWORD style = WS_VISIBLE, HWND parent = nullptr,
            RECT r = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT}) {
    int w = r.right == CW_USEDEFAULT ? CW_USEDEFAULT : r.right - r.left;
    int h = r.bottom == CW_USEDEFAULT ? CW_USEDEFAULT : r.bottom - r.top;
    return CreateWindowExW(0, u"Recorder", u"Title", style, r.left, r.top, w, h, parent, nullptr,
                           nullptr, nullptr);
  }

  // Takes screen coordinates, so tests add the bar height to reach a client point of a default
  // window. Values are 0xRRGGBB, while a COLORREF keeps red in its low byte: RGB(255, 0, 0) reads
  // back as 0xFF0000. There is no bounds check, so the point must lie on the screen.
  static uint32_t Pixel(int x, int y) {
    int width = 0, height = 0;
    std::vector<uint32_t> screen = DeviceScreen(&width, &height);
    return screen[size_t(y) * size_t(width) + size_t(x)];
  }
};

TEST_F(WindowTest, CreationSendsCreateThenSizeAndDestructionGoesChildrenFirst) {
  HWND parent = Make();
  HWND child = Make(WS_CHILD | WS_VISIBLE, parent, RECT{10, 10, 50, 40});
  ASSERT_TRUE(parent && child);
  std::vector<UINT> parentMessages = MessagesOf(parent);
  ASSERT_GE(parentMessages.size(), 2u);
  EXPECT_EQ(parentMessages[0], WM_CREATE);
  EXPECT_EQ(parentMessages[1], WM_SIZE);
  // Searched for rather than indexed, because the log also holds the parent's messages. The size
  // is that of the client area: 50 - 10 by 40 - 10.
  auto size = std::find_if(Log.begin(), Log.end(), [&](const Logged& l) {
    return l.window == child && l.message == WM_SIZE;
  });
  ASSERT_NE(size, Log.end());
  EXPECT_EQ(size->lParam, MAKELPARAM(40, 30));

  Log.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  // Exactly two entries: destroying the parent takes the child with it, and neither window hears
  // of it twice.
  ASSERT_EQ(Log.size(), 2u);
  EXPECT_EQ(Log[0].window, child);
  EXPECT_EQ(Log[0].message, WM_DESTROY);
  EXPECT_EQ(Log[1].window, parent);
  EXPECT_TRUE(AliveInDestroy);  // a window is still a window while it hears WM_DESTROY
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowTest, BadCreationsFail) {
  EXPECT_EQ(
      CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  EXPECT_EQ(CreateWindowExW(0, nullptr, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(Make(WS_CHILD), nullptr);  // a child needs a parent
  // Absurd sizes are clamped, not refused: the width of 1 << 30 comes out at 4096 or less and the
  // height of -5 as 0.
  HWND huge = CreateWindowExW(0, u"Recorder", nullptr, 0, -100000, 0, 1 << 30, -5, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(huge, nullptr);
  RECT r{};
  GetClientRect(huge, &r);
  EXPECT_LE(r.right, 4096);
  EXPECT_EQ(r.bottom, 0);
  // Coordinates at the limits of int go through moving, hit testing and painting here. Beyond the
  // move's result nothing is compared; the device just has to get through the pump.
  EXPECT_TRUE(MoveWindow(huge, INT_MAX, INT_MIN, INT_MAX, INT_MAX, TRUE));
  InputStylus(WM_LBUTTONDOWN, INT_MAX, INT_MIN);
  InputStylus(WM_LBUTTONUP, INT_MIN, INT_MAX);
  DevicePump();
  EXPECT_FALSE(MoveWindow(nullptr, 0, 0, 1, 1, TRUE));
  // The address of a local rectangle stands for a handle that never was a window; it must be
  // refused.
  EXPECT_FALSE(InvalidateRect(reinterpret_cast<HWND>(&r), nullptr, TRUE));
  EXPECT_EQ(BeginPaint(nullptr, nullptr), nullptr);
  WNDCLASSW again{};
  again.lpfnWndProc = Recorder;
  again.lpszClassName = u"RECORDER";  // class names ignore case
  EXPECT_EQ(RegisterClassW(&again), 0);
  EXPECT_FALSE(UnregisterClassW(u"Recorder", nullptr));  // a window of it still exists
  DestroyWindow(huge);
  EXPECT_TRUE(UnregisterClassW(u"Recorder", nullptr));
}

TEST_F(WindowTest, DefaultPlacementCoversTheScreenBelowTheTopBar) {
  HWND window = Make();
  RECT r{};
  ASSERT_TRUE(GetWindowRect(window, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, DeviceBarHeight());
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 320);
}

TEST_F(WindowTest, PaintingIsClippedToTheInvalidRectangle) {
  HWND window = Make();
  UpdateWindow(window);
  EXPECT_EQ(Pixel(5, 40), 0xFF0000u);
  PaintColor = RGB(0, 0, 255);
  // Right and bottom are exclusive, so columns and rows 10 to 19 turn blue while 9 and 20 stay
  // red. The procedure fills the whole client area, so only the clip can have kept those red.
  RECT part{10, 10, 20, 20};
  InvalidateRect(window, &part, FALSE);
  Log.clear();
  UpdateWindow(window);
  EXPECT_EQ(MessagesOf(window), std::vector<UINT>{WM_PAINT});
  int top = DeviceBarHeight();
  EXPECT_EQ(Pixel(10, top + 10), 0x0000FFu);
  EXPECT_EQ(Pixel(19, top + 19), 0x0000FFu);
  EXPECT_EQ(Pixel(20, top + 19), 0xFF0000u);
  EXPECT_EQ(Pixel(9, top + 10), 0xFF0000u);
  Log.clear();
  UpdateWindow(window);  // nothing is invalid any more
  EXPECT_TRUE(Log.empty());
}

TEST_F(WindowTest, RectanglesInvalidatedApartArePaintedApart) {
  HWND window = Make();
  UpdateWindow(window);
  PaintColor = RGB(0, 0, 255);
  // The two share no row: one ends at 35, the other starts at 83. Their bounds are {2, 11, 100,
  // 118}, and (50, 60) lies within these but in neither rectangle, so red there proves the gap was
  // not painted.
  RECT key{2, 83, 48, 118}, display{7, 11, 100, 35};
  InvalidateRect(window, &key, FALSE);
  InvalidateRect(window, &display, FALSE);
  RECT bounds{};
  // Asking for the bounds does not validate anything: the region query and the paint below still
  // find both rectangles.
  EXPECT_TRUE(GetUpdateRect(window, &bounds, FALSE));
  EXPECT_EQ(bounds.left, 2);
  EXPECT_EQ(bounds.top, 11);
  EXPECT_EQ(bounds.right, 100);
  EXPECT_EQ(bounds.bottom, 118);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(window, region, FALSE), COMPLEXREGION);
  UpdateWindow(window);
  int top = DeviceBarHeight();
  EXPECT_EQ(Pixel(2, top + 83), 0x0000FFu);
  EXPECT_EQ(Pixel(99, top + 34), 0x0000FFu);
  EXPECT_EQ(Pixel(50, top + 60), 0xFF0000u) << "between them, inside their bounds";
  EXPECT_EQ(GetUpdateRgn(window, region, FALSE), NULLREGION);
  EXPECT_FALSE(GetUpdateRect(window, &bounds, FALSE));
  // Overlapping ones are painted as their bounding rectangle.
  PaintColor = RGB(0, 255, 0);
  // Their bounding rectangle is {10, 10, 30, 30}. Point (29, 10) is in neither a nor b and yet
  // turns green; (30, 12) is just outside and keeps the blue of the display rectangle painted
  // before.
  RECT a{10, 10, 20, 20}, b{15, 15, 30, 30};
  InvalidateRect(window, &a, FALSE);
  InvalidateRect(window, &b, FALSE);
  EXPECT_EQ(GetUpdateRgn(window, region, FALSE), SIMPLEREGION);
  UpdateWindow(window);
  EXPECT_EQ(Pixel(29, top + 10), 0x00FF00u);
  EXPECT_EQ(Pixel(30, top + 12), 0x0000FFu);
  DeleteObject(region);
  EXPECT_EQ(GetUpdateRgn(window, region, FALSE), 0) << "a region no longer alive";
}

TEST_F(WindowTest, EraseUsesTheClassBrushAndPaintArrivesWhenIdle) {
  HWND window = Make();
  // Uses up the first paint, so that the log afterwards shows only what the invalidation causes.
  DevicePump();
  Log.clear();
  InvalidateRect(window, nullptr, TRUE);
  EXPECT_TRUE(DevicePump());
  EXPECT_EQ(MessagesOf(window), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

// A surface made anew shows its class's background until the window paints: black
// for a class without a brush, even in memory a freed white surface held.
TEST_F(WindowTest, AGrownSurfaceShowsTheClassBackgroundUntilPainted) {
  WNDCLASSW unbrushed{};
  // The default procedure draws nothing of its own, so the pixels read below can only be
  // background.
  unbrushed.lpfnWndProc = DefWindowProcW;
  unbrushed.lpszClassName = u"Unbrushed";
  ASSERT_NE(RegisterClassW(&unbrushed), 0);
  WNDCLASSW white = unbrushed;
  white.lpszClassName = u"White";
  white.hbrBackground = GetStockObject(WHITE_BRUSH);
  ASSERT_NE(RegisterClassW(&white), 0);
  struct Case {
    const char16_t* className;
    uint32_t background;
  };
  const int top = DeviceBarHeight();
  // White goes first on purpose: its surface is freed before the unbrushed window grows, which
  // gives leftover white memory a chance to show up where black is expected.
  for (const Case& c : {Case{u"White", 0xFFFFFFu}, Case{u"Unbrushed", 0u}}) {
    HWND window = CreateWindowExW(0, c.className, u"", WS_VISIBLE, 0, top, 40, 40, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    DevicePump();
    // Grows the window from 40 by 40 without asking for a repaint, and the pixel is read before
    // any pump. Point (150, 150) was outside the old surface, so it shows what the new one was
    // filled with.
    MoveWindow(window, 0, top, 200, 200, FALSE);
    EXPECT_EQ(Pixel(150, top + 150), c.background);
    DestroyWindow(window);
    DevicePump();
  }
}

TEST_F(WindowTest, AChildIsComposedOverItsParentEvenAfterTheParentRepaints) {
  HWND parent = Make();
  // Set before the pump that runs the first paints. Only the parent is then repainted in red, so
  // green inside the child must come from its own earlier paint.
  PaintColor = RGB(0, 255, 0);
  HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, parent, RECT{20, 20, 60, 50});
  DevicePump();
  int top = DeviceBarHeight();
  PaintColor = RGB(255, 0, 0);
  InvalidateRect(parent, nullptr, FALSE);
  UpdateWindow(parent);
  EXPECT_EQ(Pixel(20, top + 20), 0x000000u);  // the child's frame
  EXPECT_EQ(Pixel(30, top + 30), 0x00FF00u);  // the child's client area
  EXPECT_EQ(Pixel(60, top + 30), 0xFF0000u);  // the parent beside it
  EXPECT_EQ(WindowFromPoint(POINT{30, top + 30}), child);
  // A child reaching past its parent is cut at the parent's edge.
  PaintColor = RGB(0, 255, 0);
  // The child now covers client points up to 19 in each direction, and its first ten rows and
  // columns fall outside the parent. Without the cut it would draw over the top bar, which is what
  // the row at top - 1 checks.
  MoveWindow(child, -10, -10, 30, 30, TRUE);
  DevicePump();
  EXPECT_EQ(Pixel(0, top), 0x00FF00u);
  EXPECT_NE(Pixel(0, top - 1), 0x00FF00u);
}

// Logs a null window, which keeps these entries apart from the WM_TIMER messages a window receives
// itself. The identifier goes in wParam and the clock time in lParam.
void CALLBACK_Record(HWND, UINT, UINT_PTR id, DWORD time) {
  Log.push_back(Logged{nullptr, WM_TIMER, id, LPARAM(time)});
}

TEST_F(WindowTest, TimersFireInDueOrderOnTheVirtualClock) {
  UINT_PTR slow = SetTimer(nullptr, 1234, 300, CALLBACK_Record);
  UINT_PTR fast = SetTimer(nullptr, 1234, 100, CALLBACK_Record);
  ASSERT_NE(slow, 0u);
  ASSERT_NE(fast, 0u);
  EXPECT_NE(slow, fast);  // without a window the runtime picks the identifier
  // Stops 1 ms short of the slow timer, so the fast one fires at 100 and 200 and nothing else
  // does.
  EXPECT_TRUE(DevicePump(299));
  ASSERT_EQ(Log.size(), 2u);
  EXPECT_EQ(Log[0].wParam, fast);
  EXPECT_EQ(Log[0].lParam, 100);
  EXPECT_EQ(Log[1].lParam, 200);
  // Has to happen before the clock reaches 300, where both timers would be due and the log would
  // hold two entries.
  EXPECT_TRUE(KillTimer(nullptr, fast));
  EXPECT_FALSE(KillTimer(nullptr, fast));
  Log.clear();
  EXPECT_TRUE(DevicePump(1));
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_EQ(Log[0].wParam, slow);
  EXPECT_EQ(Log[0].lParam, 300);
  KillTimer(nullptr, slow);
  Log.clear();
  DevicePump(1000);
  EXPECT_TRUE(Log.empty());
}

TEST_F(WindowTest, WindowTimersGoToTheWindowAndDieWithIt) {
  HWND window = Make();
  EXPECT_EQ(SetTimer(window, 5, 50, nullptr), 5u);
  // With a period of 50, the timer is due at 50 and 100 within these 120 ms, hence two messages.
  DevicePump(120);
  int timers = 0;
  for (const Logged& l : Log)
    timers += l.window == window && l.message == WM_TIMER && l.wParam == 5;
  EXPECT_EQ(timers, 2);
  DestroyWindow(window);
  EXPECT_FALSE(KillTimer(window, 5));
}

TEST_F(WindowTest, GetMessageWaitsForTimersAndEndsAtQuit) {
  UINT_PTR id = SetTimer(nullptr, 0, 500, CALLBACK_Record);
  MSG msg{};
  do {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
  } while (msg.message == WM_PAINT);  // the top bar's first paint
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(DeviceClockMs(), 500u);
  // A live timer would always have a next tick to wait for, and the last GetMessageW below would
  // return that instead of ending.
  KillTimer(nullptr, id);
  PostQuitMessage(7);
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  // Nothing left that could ever arrive: the headless loop ends instead of hanging.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrderAndSentOnesRunAtOnce) {
  HWND window = Make();
  DevicePump();
  Log.clear();
  PostMessageW(window, WM_USER + 1, 0, 0);
  PostMessageW(window, WM_USER + 2, 0, 0);
  EXPECT_EQ(SendMessageW(window, WM_USER + 3, 0, 0), 0);
  EXPECT_EQ(MessagesOf(window), std::vector<UINT>{WM_USER + 3});
  MSG msg{};
  // PM_NOREMOVE leaves the first message in the queue, so the pump still delivers it ahead of the
  // second.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  DevicePump();
  EXPECT_EQ(MessagesOf(window), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
  EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(&msg), WM_USER, 0, 0));
}

TEST_F(WindowTest, CloseDestroysByDefaultAndPumpReportsTheQuitCode) {
  HWND window = Make();
  InputClose();
  DevicePump();
  EXPECT_FALSE(IsWindow(window));
  PostQuitMessage(3);
  // Starts at a value the program did not post, so a 3 can only have been written by the pump.
  int code = -1;
  EXPECT_FALSE(DevicePump(0, &code));
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(DevicePump(0, &code));
}

TEST_F(WindowTest, StylusGoesToTheWindowUnderItOrToTheCapture) {
  HWND parent = Make();
  HWND child = Make(WS_CHILD | WS_VISIBLE, parent, RECT{100, 100, 140, 140});
  DevicePump();
  int top = DeviceBarHeight();
  Log.clear();
  // The child's client area starts at (100, top + 100) on the screen, so this point reaches it as
  // (10, 20). After the capture the same point reaches the parent as (110, 120).
  InputStylus(WM_LBUTTONDOWN, 110, top + 120);
  DevicePump();
  ASSERT_EQ(MessagesOf(child), std::vector<UINT>{WM_LBUTTONDOWN});
  EXPECT_EQ(Log.back().lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(SetCapture(parent), nullptr);
  EXPECT_EQ(GetCapture(), parent);
  Log.clear();
  InputStylus(WM_MOUSEMOVE, 110, top + 120);
  InputStylus(WM_LBUTTONUP, 5, 5);  // over the top bar, still to the capture
  DevicePump();
  ASSERT_EQ(MessagesOf(parent), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_EQ(Log[0].lParam, MAKELPARAM(110, 120));
  // The point is above the parent's client area, so its y is negative and travels as a signed
  // 16-bit half of lParam.
  EXPECT_EQ(Log[1].lParam, MAKELPARAM(5, 5 - top));
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
}

struct PointCase {
  POINT point;
  bool inside;
};

TEST_F(WindowTest, PtInRectExcludesRightAndBottom) {
  RECT r{10, 20, 30, 40};
  for (PointCase c :
       {PointCase{{10, 20}, true}, PointCase{{29, 39}, true}, PointCase{{30, 39}, false},
        PointCase{{29, 40}, false}, PointCase{{9, 25}, false}})
    EXPECT_EQ(PtInRect(&r, c.point), c.inside ? TRUE : FALSE) << c.point.x << "," << c.point.y;
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST_F(WindowTest, AcceleratorsTurnControlKeysIntoCommands) {
  HWND window = Make();
  HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), 3);
  ASSERT_NE(table, nullptr);
  // Empties the queue, so that the key is the first message each PeekMessageW below finds.
  DevicePump();
  struct KeyCase {
    WORD key;
    bool control;
    int command;  // 0: no command
  };
  for (KeyCase c : {KeyCase{'Q', true, 1}, KeyCase{'A', true, 40003}, KeyCase{'Q', false, 0},
                    KeyCase{'B', true, 0}}) {
    Log.clear();
    InputKeyDown(c.key, c.control);
    MSG msg{};
    // Taken off the queue but never dispatched, so the window's log stays empty unless the
    // translation itself sends a WM_COMMAND.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, WM_KEYDOWN);
    int translated = TranslateAcceleratorW(msg.hwnd, table, &msg);
    EXPECT_EQ(translated != 0, c.command != 0) << char(c.key);
    if (c.command) {
      ASSERT_EQ(MessagesOf(window), std::vector<UINT>{WM_COMMAND});
      EXPECT_EQ(LOWORD(Log[0].wParam), c.command);
    }
  }
}

TEST_F(WindowTest, TextAndTitleOfTheForegroundWindow) {
  HWND window = Make();
  // Room for three characters and the terminator: "Title" is cut to "Tit", and the return value
  // does not count the terminator.
  char16_t buffer[4];
  EXPECT_EQ(GetWindowTextW(window, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"Tit");
  EXPECT_TRUE(SetWindowTextW(window, u"Other"));
  char16_t whole[16];
  EXPECT_EQ(GetWindowTextW(window, whole, 16), 5);
  EXPECT_EQ(GetWindowTextW(window, whole, 0), 0);
  EXPECT_EQ(FindWindowW(u"recorder", u"Other"), window);
  EXPECT_EQ(FindWindowW(u"Recorder", u"Title"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Other"), window);
  // The handle with its lowest bit set must still be accepted, a form Windows CE programs use to
  // bring a running instance forward.
  EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1)));
}

TEST_F(WindowTest, HiddenWindowsAreNotComposedNorPainted) {
  // Style 0 lacks WS_VISIBLE: the window gets its creation messages, but the pump brings it no
  // WM_PAINT.
  HWND window = Make(0);
  DevicePump();
  EXPECT_TRUE(MessagesOf(window) == (std::vector<UINT>{WM_CREATE, WM_SIZE}));
  EXPECT_NE(Pixel(100, 100), 0xFF0000u);
  ShowWindow(window, SW_SHOW);
  DevicePump();
  EXPECT_EQ(Pixel(100, 100), 0xFF0000u);
  ShowWindow(window, SW_HIDE);
  // No pump in between: hiding takes the window off the composed screen at once, whereas showing
  // it needed a pump to paint it.
  EXPECT_NE(Pixel(100, 100), 0xFF0000u);
}

}  // namespace
