// The desktop window under a real X server: what xdotool clicks and types reaches
// the device window as its messages, the picture is the device screen zoomed with
// crisp pixels, the clipboard is the one xclip and Tk see (and an owner that never
// answers keeps it), the window asks no compositor to stop, F11 turns the device, the
// desktop's own keys reach the Edit menu, a window destroyed from outside closes the
// program, and a second process finds the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/core/src/Host.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "shell/ProgramResources.h"
#include "support/Spawn.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int Zoom = 2;
constexpr char16_t ClassName[] = u"VexoWindowTest";
constexpr char16_t Title[] = u"Window test";
constexpr COLORREF Face = RGB(200, 30, 40);
// A 2x1 checker at this client point shows whether each device pixel became a
// sharp Zoom x Zoom block.
constexpr POINT Checker{10, 12};

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received> received;
COLORREF faceColor = Face;        // what the window paints
bool pasteGreyed = false;         // how the window prepares its Edit menu
std::u16string clipboardAtPaste;  // what the Paste command found on the clipboard

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      HBRUSH face = CreateSolidBrush(faceColor);
      FillRect(dc, &client, face);
      DeleteObject(face);
      RECT white{Checker.x, Checker.y, Checker.x + 1, Checker.y + 1};
      RECT black{Checker.x + 1, Checker.y, Checker.x + 2, Checker.y + 1};
      FillRect(dc, &white, GetStockObject(WHITE_BRUSH));
      FillRect(dc, &black, GetStockObject(BLACK_BRUSH));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_INITMENUPOPUP:
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), 40005,
                     MF_BYCOMMAND | (pasteGreyed ? MF_GRAYED : MF_ENABLED));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == 40005 && OpenClipboard(window)) {
        auto data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT));
        clipboardAtPaste = data ? data : u"<none>";
        CloseClipboard();
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_CLOSE:
    case WM_SETTINGCHANGE:
    case WM_SIZE:
      received.push_back({message, wParam, lParam});
      if (message == WM_CLOSE) return 0;  // the test decides when the window goes
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool Has(UINT message) {
  for (const Received& r : received)
    if (r.message == message) return true;
  return false;
}

std::u16string Typed() {
  std::u16string text;
  for (const Received& r : received)
    if (r.message == WM_CHAR) text += char16_t(r.wParam);
  return text;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    } else {
      out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
              char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

struct Finished {
  int status = -1;  // exit code, -1 when killed or timed out
  std::string output;
};

class DesktopWindow : public ::testing::Test {
 protected:
  static bool IsChild() { return std::getenv("VEXO_WINDOW_CHILD") != nullptr; }

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (IsChild()) GTEST_SKIP() << "the second process runs only its own test";
    setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);

    DeviceConfig config;
    config.host = HostKind::Desktop;
    config.zoom = Zoom;
    config.singleInstance = true;
    ASSERT_TRUE(StartDeviceAsProgram(config));
    started_ = true;
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = ClassName;
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), 105);  // the desktop shows the class's icon
    ASSERT_NE(RegisterClassW(&wc), 0);
    window_ = CreateWindowExW(0, ClassName, Title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    accelerators_ = LoadAcceleratorsW(GetModuleHandleW(nullptr), 3);
    Finished found =
        Run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(getpid())});
    ASSERT_EQ(found.status, 0) << "the window never appeared";
    xWindow_ = found.output.substr(0, found.output.find('\n'));
    received.clear();
    faceColor = Face;
    pasteGreyed = false;
    clipboardAtPaste.clear();
  }

  void TearDown() override {
    if (window_) DestroyWindow(window_);
    UnregisterClassW(ClassName, nullptr);
    if (started_) DeviceStop();
    unsetenv("XDG_RUNTIME_DIR");
  }

  std::string Runtime() const { return runtime_.Path().string(); }

  // One round of the device: input that arrived, the messages it made (through the
  // accelerators, as the program's loop does) and the paints.
  void Pump(int waitMs) {
    CurrentHost().WaitForInput(waitMs);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_PAINT || !accelerators_ ||
          !TranslateAcceleratorW(window_, accelerators_, &msg))
        DispatchMessageW(&msg);
    }
    DevicePump(0);
  }

  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(10);
    }
    return true;
  }

  // Starts a program and keeps the device running until it ends: xclip waits for
  // this process to answer for its clipboard.
  Finished Run(const std::vector<std::string>& command, int timeoutMs = 10000,
               const char* input = nullptr) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    pid_t child = SpawnProgram(command, {input, out[1], false});
    close(out[1]);
    Finished result;
    if (child < 0) {
      close(out[0]);
      return result;
    }
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
      if (waitpid(child, &status, WNOHANG) == child) break;
      if (std::chrono::steady_clock::now() > end) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        close(out[0]);
        return result;
      }
      Pump(10);
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
    close(out[0]);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  // Starts a program that runs beside the test; its pid, or -1.
  static pid_t Spawn(const std::vector<std::string>& command) {
    return SpawnProgram(command, {nullptr, -1, true});
  }

  Finished Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return Run(arguments);
  }

  void Focus() { ASSERT_EQ(Xdotool({"windowfocus", "--sync", xWindow_}).status, 0); }

  // The window's pixel at (x, y), 0x00RRGGBB, as the X server shows it.
  uint32_t WindowPixel(int x, int y) {
    Finished shot = Run({"sh", "-c",
                         "xwd -silent -id " + xWindow_ + " | convert xwd:- -crop 1x1+" +
                             std::to_string(x) + "+" + std::to_string(y) + " -depth 8 rgb:-"});
    if (shot.status != 0 || shot.output.size() != 3) return 0xFFFFFFFF;
    auto byte = [&](int i) { return uint32_t(uint8_t(shot.output[size_t(i)])); };
    return (byte(0) << 16) | (byte(1) << 8) | byte(2);
  }

  SIZE WindowSize() {
    Finished geometry = Xdotool({"getwindowgeometry", xWindow_});
    SIZE size{0, 0};
    size_t at = geometry.output.find("Geometry: ");
    if (at != std::string::npos)
      std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &size.cx, &size.cy);
    return size;
  }

  POINT WindowOrigin() {
    RECT rect;
    GetWindowRect(window_, &rect);
    return POINT{rect.left, rect.top};
  }

  // The program's menu bar (menu 102: Edit with Copy and Paste) under the window.
  void AddMenuBar() {
    SHMENUBARINFO info{};
    info.cbSize = 36;
    info.hwndParent = window_;
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = 102;
    info.hInstRes = GetModuleHandleW(nullptr);
    ASSERT_TRUE(SHCreateMenuBar(&info));
    Pump(0);
  }

  std::vector<WORD> Commands() {
    std::vector<WORD> ids;
    for (const Received& r : received)
      if (r.message == WM_COMMAND) ids.push_back(LOWORD(r.wParam));
    return ids;
  }

  // Offers a text on an X selection through xclip, which answers until stopped.
  pid_t Offer(const std::string& selection, const std::string& text) {
    std::string file = Runtime() + "/offer-" + selection + ".txt";
    std::ofstream(file) << text;
    return Spawn({"xclip", "-quiet", "-selection", selection, "-i", file});
  }

  static void Stop(pid_t child) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }

  TempFolder runtime_{"vexo-window"};
  bool started_ = false;
  HWND window_ = nullptr;
  HACCEL accelerators_ = nullptr;
  std::string xWindow_;
};

TEST_F(DesktopWindow, ClickReachesTheWindowAtDeviceCoordinates) {
  POINT origin = WindowOrigin();
  const POINT devicePoints[] = {{20, 60}, {119, 200}, {239, 319}};
  for (POINT device : devicePoints) {
    SCOPED_TRACE(std::to_string(device.x) + "," + std::to_string(device.y));
    received.clear();
    // Any point of the zoomed pixel's block is that device pixel.
    ASSERT_EQ(Xdotool({"mousemove", "--window", xWindow_, std::to_string(device.x * Zoom + 1),
                       std::to_string(device.y * Zoom + 1), "click", "1"})
                  .status,
              0);
    ASSERT_TRUE(PumpUntil([] { return Has(WM_LBUTTONUP); }));
    ASSERT_TRUE(Has(WM_LBUTTONDOWN));
    LPARAM expected = MAKELPARAM(device.x - origin.x, device.y - origin.y);
    for (const Received& r : received) {
      if (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONUP) {
        EXPECT_EQ(r.lParam, expected);
      }
    }
  }
}

TEST_F(DesktopWindow, TypingArrivesAsCharacters) {
  Focus();
  // Only characters of the server's keymap: for others xdotool swaps the keymap for
  // a moment, and a client that reads the key after the swap back sees another key.
  // Typed text is decoded from UTF-8 as the clipboard's is, tested below beyond ASCII.
  ASSERT_EQ(Xdotool({"type", "--delay", "20", "12+3,5*x"}).status, 0);
  ASSERT_EQ(Xdotool({"key", "--delay", "20", "Return", "BackSpace"}).status, 0);
  std::u16string expected = u"12+3,5*x\r\b";
  EXPECT_TRUE(PumpUntil([&] { return Typed().size() >= expected.size(); }));
  EXPECT_EQ(Typed(), expected);
}

TEST_F(DesktopWindow, ControlKeysReachTheAccelerators) {
  ASSERT_NE(accelerators_, nullptr);
  Focus();
  ASSERT_EQ(Xdotool({"key", "--delay", "20", "ctrl+a", "ctrl+q"}).status, 0);
  auto commands = [] {
    std::vector<WORD> ids;
    for (const Received& r : received)
      if (r.message == WM_COMMAND) ids.push_back(LOWORD(r.wParam));
    return ids;
  };
  EXPECT_TRUE(PumpUntil([&] { return commands().size() >= 2; }));
  EXPECT_EQ(commands(), (std::vector<WORD>{40003, 1}));
  EXPECT_EQ(Typed(), u"") << "a control key is no character";
}

TEST_F(DesktopWindow, ModifiedKeysTypeNothingButAltGrDoes) {
  Focus();
  // xdotool holds each modifier as a real key of the server's keymap.
  ASSERT_EQ(Xdotool({"key", "--delay", "20", "alt+e", "super+e", "ctrl+e", "ctrl+shift+x"}).status,
            0);
  ASSERT_EQ(Xdotool({"key", "--delay", "20", "7"}).status, 0);
  EXPECT_TRUE(PumpUntil([] { return !Typed().empty(); }));
  for (int i = 0; i < 10; ++i) Pump(10);
  EXPECT_EQ(Typed(), u"7") << "only the unmodified key types";
  // AltGr is the level-three shift of the layouts that need it for characters
  // such as the point: on the German layout it makes q an '@'.
  received.clear();
  ASSERT_EQ(Run({"setxkbmap", "de"}).status, 0);
  Finished altGr = Xdotool({"key", "ISO_Level3_Shift+q"});
  Run({"setxkbmap", "us"});
  ASSERT_EQ(altGr.status, 0);
  EXPECT_TRUE(PumpUntil([] { return !Typed().empty(); }));
  EXPECT_EQ(Typed(), u"@");
}

TEST_F(DesktopWindow, DesktopKeysRunTheEditMenu) {
  AddMenuBar();
  Focus();
  pid_t offer = Offer("clipboard", "12");
  ASSERT_GT(offer, 0);
  ASSERT_TRUE(PumpUntil([] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }));
  ASSERT_EQ(
      Xdotool({"key", "--delay", "30", "ctrl+c", "ctrl+Insert", "ctrl+v", "shift+Insert"}).status,
      0);
  EXPECT_TRUE(PumpUntil([&] { return Commands().size() >= 4; }));
  EXPECT_EQ(Commands(), (std::vector<WORD>{40004, 40004, 40005, 40005}));
  EXPECT_EQ(clipboardAtPaste, u"12");
  EXPECT_EQ(Typed(), u"") << "the keys of the Edit menu type nothing";

  // The menu's own rule: a greyed Paste does nothing, from the keys as from the menu.
  received.clear();
  pasteGreyed = true;
  ASSERT_EQ(Xdotool({"key", "--delay", "30", "ctrl+v", "shift+Insert", "ctrl+c"}).status, 0);
  EXPECT_TRUE(PumpUntil([&] { return !Commands().empty(); }));
  for (int i = 0; i < 10; ++i) Pump(10);
  EXPECT_EQ(Commands(), (std::vector<WORD>{40004}));
  Stop(offer);
}

TEST_F(DesktopWindow, EscapeClosesTheMenuElseClears) {
  AddMenuBar();
  Focus();
  ASSERT_EQ(Xdotool({"key", "F10"}).status, 0);
  EXPECT_TRUE(PumpUntil([] { return !ShellOpenMenuItems().empty(); })) << "F10 opens Edit";
  ASSERT_EQ(ShellOpenMenuItems().size(), 2u);
  EXPECT_EQ(ShellOpenMenuItems()[0].first, u"Copy");
  ASSERT_EQ(Xdotool({"key", "Escape"}).status, 0);
  EXPECT_TRUE(PumpUntil([] { return ShellOpenMenuItems().empty(); }));
  for (int i = 0; i < 10; ++i) Pump(10);
  EXPECT_EQ(Typed(), u"") << "the Escape that closed the menu clears nothing";
  ASSERT_EQ(Xdotool({"key", "Escape"}).status, 0);
  EXPECT_TRUE(PumpUntil([] { return !Typed().empty(); }));
  EXPECT_EQ(Typed(), u"c") << "the clear key, as tapping C";
}

TEST_F(DesktopWindow, MiddleClickPastesThePrimarySelection) {
  AddMenuBar();
  pid_t clipboard = Offer("clipboard", "1+1=");
  pid_t primary = Offer("primary", "9-1=");
  ASSERT_GT(clipboard, 0);
  ASSERT_GT(primary, 0);
  ASSERT_TRUE(PumpUntil([] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }));
  ASSERT_EQ(Xdotool({"mousemove", "--window", xWindow_, "100", "100", "click", "2"}).status, 0);
  EXPECT_TRUE(PumpUntil([&] { return !Commands().empty(); }));
  EXPECT_EQ(Commands(), (std::vector<WORD>{40005}));
  EXPECT_EQ(clipboardAtPaste, u"9-1=") << "the selection stands in for the clipboard";
  Stop(primary);
  Stop(clipboard);

  // Copy offers its text as the primary selection too.
  ASSERT_TRUE(OpenClipboard(window_));
  EmptyClipboard();
  auto block = static_cast<char16_t*>(LocalAlloc(LMEM_FIXED, sizeof u"0,5"));
  std::memcpy(block, u"0,5", sizeof u"0,5");
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  EXPECT_EQ(Run({"xclip", "-o", "-selection", "primary"}).output, "0,5");
  EXPECT_EQ(Run({"xclip", "-o", "-selection", "clipboard"}).output, "0,5");
}

TEST_F(DesktopWindow, IsANormalTopLevelWindow) {
  Finished properties = Run({"xprop", "-id", xWindow_});
  EXPECT_EQ(properties.output.find("WM_TRANSIENT_FOR"), std::string::npos) << properties.output;
  EXPECT_NE(properties.output.find("WM_CLASS(STRING) = "), std::string::npos);
}

TEST_F(DesktopWindow, AsksNoCompositorToStop) {
  // A 1 makes KWin turn compositing off for the whole desktop while the window runs.
  Finished bypass = Run({"xprop", "-id", xWindow_, "_NET_WM_BYPASS_COMPOSITOR"});
  EXPECT_EQ(bypass.status, 0);
  EXPECT_EQ(bypass.output.find("= 1"), std::string::npos) << bypass.output;
}

TEST_F(DesktopWindow, WindowDestroyedFromOutsideClosesTheMainWindow) {
  ASSERT_EQ(Xdotool({"windowclose", xWindow_}).status, 0);
  EXPECT_TRUE(PumpUntil([] { return Has(WM_CLOSE); }));
  // Painting and the clipboard go on without the window, and nothing fails.
  InvalidateRect(window_, nullptr, FALSE);
  for (int i = 0; i < 20; ++i) Pump(10);
  MessageBeep(0);
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(DesktopWindow, ShowsTheScreenZoomedWithCrispPixels) {
  POINT origin = WindowOrigin();
  int x = (origin.x + Checker.x) * Zoom, y = (origin.y + Checker.y) * Zoom;
  for (int dy = 0; dy < Zoom; ++dy) {
    for (int dx = 0; dx < Zoom; ++dx) {
      EXPECT_EQ(WindowPixel(x + dx, y + dy), 0xFFFFFFu);
      EXPECT_EQ(WindowPixel(x + Zoom + dx, y + dy), 0x000000u);
    }
  }
  EXPECT_EQ(WindowPixel(x - 1, y), 0xC81E28u) << "the face around the checker";
  Finished properties = Run({"xprop", "-id", xWindow_, "_NET_WM_ICON", "WM_NAME"});
  EXPECT_NE(properties.output.find("_NET_WM_ICON(CARDINAL) = "), std::string::npos)
      << properties.output.substr(0, 200);
  EXPECT_NE(properties.output.find("WM_NAME(STRING) = \"Window test\""), std::string::npos)
      << "the title is the foreground window's";
  EXPECT_EQ(WindowSize().cx, 240 * Zoom);
  EXPECT_EQ(WindowSize().cy, 320 * Zoom);
}

TEST_F(DesktopWindow, ARepaintOfPartOfTheWindowReachesTheScreenWhole) {
  // Client pixels: a part alone, then two far apart in one paint (a key and the
  // display), each reaching the screen while what lies between keeps its pixels.
  const RECT parts[] = {{20, 30, 27, 34}, {100, 200, 110, 205}, {5, 10, 9, 12}};
  faceColor = RGB(10, 200, 90);
  InvalidateRect(window_, &parts[0], FALSE);
  UpdateWindow(window_);
  Pump(0);
  InvalidateRect(window_, &parts[1], FALSE);
  InvalidateRect(window_, &parts[2], FALSE);
  UpdateWindow(window_);
  Pump(0);
  POINT origin = WindowOrigin();
  // A client pixel as the window shows it: the top-left of its zoomed block, or
  // `inside` pixels further right and down.
  auto shown = [&](int x, int y, int inside = 0) {
    return WindowPixel((origin.x + x) * Zoom + inside, (origin.y + y) * Zoom + inside);
  };
  for (const RECT& part : parts) {
    EXPECT_EQ(shown(part.left, part.top), 0x0AC85Au) << part.left;
    EXPECT_EQ(shown(part.right - 1, part.bottom - 1, Zoom - 1), 0x0AC85Au)
        << "the last of the part's last pixel, " << part.left;
    EXPECT_EQ(shown(part.left - 1, part.top), 0xC81E28u) << "the rest keeps what it showed";
    EXPECT_EQ(shown(part.right, part.bottom - 1), 0xC81E28u) << part.left;
    EXPECT_EQ(shown(part.right - 1, part.bottom), 0xC81E28u) << part.left;
  }
  EXPECT_EQ(shown(50, 100), 0xC81E28u) << "between the two of one paint";
}

TEST_F(DesktopWindow, KeyOutlinesShowOnlyInTheWindow) {
  DeviceSetOverlayPainter([](HDC dc) {
    RECT mark{0, 0, 4, 4};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &mark, green);
    DeleteObject(green);
  });
  int width = 0, height = 0;
  std::vector<uint32_t> before = DeviceScreen(&width, &height);
  uint32_t plain = WindowPixel(1, 1);
  Focus();
  ASSERT_EQ(Xdotool({"key", "F2"}).status, 0);
  EXPECT_TRUE(PumpUntil([&] { return WindowPixel(1, 1) == 0x00FF00u; }));
  EXPECT_EQ(DeviceScreen(&width, &height), before) << "the device never sees the outlines";
  ASSERT_EQ(Xdotool({"key", "F2"}).status, 0);
  EXPECT_TRUE(PumpUntil([&] { return WindowPixel(1, 1) == plain; }));
  DeviceSetOverlayPainter(nullptr);
}

TEST_F(DesktopWindow, F11TurnsTheDeviceAndTheWindow) {
  Focus();
  ASSERT_EQ(Xdotool({"key", "F11"}).status, 0);
  EXPECT_TRUE(PumpUntil([] { return Has(WM_SETTINGCHANGE); }));
  bool reset = false;
  for (const Received& r : received)
    if (r.message == WM_SETTINGCHANGE && r.wParam == SETTINGCHANGE_RESET) reset = true;
  EXPECT_TRUE(reset);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
  EXPECT_TRUE(PumpUntil([&] { return WindowSize().cx == 320 * Zoom; }));
  EXPECT_EQ(WindowSize().cy, 240 * Zoom);
}

TEST_F(DesktopWindow, ClipboardTextReachesOtherPrograms) {
  struct Case {
    std::u16string text;
    std::string seen;
  };
  const Case cases[] = {
      {u"12.5", "12.5"},
      {u"\u22123,5 \u20AC",
       "\xE2\x88\x92"
       "3,5 \xE2\x82\xAC"},
      {u"\U0001F600 1", "\xF0\x9F\x98\x80 1"},
      {std::u16string(u"a") + char16_t(0xD800) + u"b",
       "a\xEF\xBF\xBD"
       "b"},  // unpaired half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    ASSERT_TRUE(OpenClipboard(window_));
    EmptyClipboard();
    auto block = static_cast<char16_t*>(LocalAlloc(LMEM_FIXED, (c.text.size() + 1) * 2));
    std::memcpy(block, c.text.c_str(), (c.text.size() + 1) * 2);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    CloseClipboard();
    Finished read = Run({"xclip", "-o", "-selection", "clipboard"});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.output, c.seen);
  }
}

// Each reader asks for the kind of text it knows: Tk's default `clipboard get`
// asks for STRING (Latin-1), older programs for TEXT.
TEST_F(DesktopWindow, CopyOffersTheTextToEveryKindOfReader) {
  ASSERT_TRUE(OpenClipboard(window_));
  EmptyClipboard();
  const std::u16string copied = u"-12,5\u00B2 \u20AC";
  auto block = static_cast<char16_t*>(LocalAlloc(LMEM_FIXED, (copied.size() + 1) * 2));
  std::memcpy(block, copied.c_str(), (copied.size() + 1) * 2);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  const struct {
    std::vector<std::string> reader;
    std::string seen;
  } cases[] = {
      {{"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"},
       "-12,5\xC2\xB2 \xE2\x82\xAC"},
      {{"xclip", "-o", "-selection", "clipboard", "-t", "STRING"}, "-12,5\xB2 ?"},
      {{"xclip", "-o", "-selection", "clipboard", "-t", "TEXT"}, "-12,5\xC2\xB2 \xE2\x82\xAC"},
      {{"xclip", "-o", "-selection", "primary", "-t", "STRING"}, "-12,5\xB2 ?"},
      {{"sh", "-c", "echo 'puts -nonewline [clipboard get]; exit' | wish"},
       "-12,5\xC2\xB2 ?"},  // Tk decodes the Latin-1 and prints UTF-8
      {{"sh", "-c", "xclip -o -selection clipboard -t TARGETS | sort | tr '\\n' ' '"},
       "MULTIPLE STRING TARGETS TEXT UTF8_STRING "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reader.back());
    Finished read = Run(c.reader);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.output, c.seen);
  }
}

// An owner that takes the clipboard and never answers: the Edit menu's check and a
// paste each give up soon and find no text, and the clipboard stays the owner's
// (the user's copy elsewhere is not wiped).
TEST_F(DesktopWindow, AnOwnerThatNeverAnswersIsLeftTheClipboard) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  pid_t silent = SpawnProgram({X11PEER, "silent", "CLIPBOARD"}, {nullptr, out[1], false});
  close(out[1]);
  ASSERT_GT(silent, 0);
  char said[64] = {};
  ASSERT_GT(read(out[0], said, 6), 0);
  ASSERT_STREQ(said, "owned\n");
  using Clock = std::chrono::steady_clock;
  auto waited = [](auto call) {
    auto start = Clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  EXPECT_LT(waited([] { EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)); }), 500);
  ASSERT_TRUE(OpenClipboard(window_));
  EXPECT_LT(waited([] { EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr); }), 500);
  CloseClipboard();
  for (int i = 0; i < 20; ++i) Pump(10);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  EXPECT_LE(read(out[0], said, sizeof said - 1), 0) << "the owner lost the clipboard";
  close(out[0]);
  Stop(silent);
}

TEST_F(DesktopWindow, ClipboardTextOfOtherProgramsIsRead) {
  const std::u16string texts[] = {u"42", u"\u22120,75 \u00FC", u"7 \U0001F600"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(Utf8(text));
    std::string file = Runtime() + "/offer.txt";
    std::ofstream(file) << Utf8(text);
    // xclip stays to answer requests until it is stopped.
    pid_t xclip = Spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
    ASSERT_GT(xclip, 0);
    std::u16string seen;
    auto read = [&] {
      if (!OpenClipboard(window_)) return false;
      auto data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT));
      seen = data ? data : u"<none>";
      CloseClipboard();
      return seen == text;
    };
    EXPECT_TRUE(PumpUntil(read)) << "last seen: " << Utf8(seen);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    kill(xclip, SIGTERM);
    waitpid(xclip, nullptr, 0);
  }
}

TEST_F(DesktopWindow, RequesterThatDiesUnansweredDoesNotEndTheProgram) {
  ASSERT_TRUE(OpenClipboard(window_));
  EmptyClipboard();
  auto block = static_cast<char16_t*>(LocalAlloc(LMEM_FIXED, sizeof u"7"));
  std::memcpy(block, u"7", sizeof u"7");
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  pid_t reader = Spawn({"xclip", "-o", "-selection", "clipboard"});
  ASSERT_GT(reader, 0);
  usleep(500 * 1000);  // it asks and waits, unanswered: nothing runs the device
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
  for (int i = 0; i < 20; ++i) Pump(10);  // answering the dead window fails here
  Finished read = Run({"xclip", "-o", "-selection", "clipboard"});
  EXPECT_EQ(read.output, "7") << "still alive and still the clipboard's owner";
}

TEST_F(DesktopWindow, SleepKeepsServingTheClipboard) {
  ASSERT_TRUE(OpenClipboard(window_));
  EmptyClipboard();
  auto block = static_cast<char16_t*>(LocalAlloc(LMEM_FIXED, sizeof u"0,25"));
  std::memcpy(block, u"0,25", sizeof u"0,25");
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  std::string file = Runtime() + "/seen.txt";
  pid_t reader = Spawn({"sh", "-c", "xclip -o -selection clipboard > '" + file + "'"});
  ASSERT_GT(reader, 0);
  // Nothing but Sleep runs the device meanwhile: it must answer the reader.
  int status = 0;
  bool done = false;
  for (int slept = 0; slept < 10000 && !done; slept += 200) {
    Sleep(200);
    done = waitpid(reader, &status, WNOHANG) == reader;
  }
  EXPECT_TRUE(done) << "xclip still waits";
  if (!done) {
    kill(reader, SIGKILL);
    waitpid(reader, &status, 0);
  }
  std::ifstream seen(file);
  std::string text((std::istreambuf_iterator<char>(seen)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "0,25");
}

TEST_F(DesktopWindow, MessageBoxIsADialogThatReturnsWhenClosed) {
  std::thread closer([] {
    // The dialog is its own X window, titled with the caption (which xdotool's
    // search does not see: it has no class).
    int closed = std::system(
        "for i in $(seq 100); do "
        "w=$(xwininfo -root -tree | awk '/\"Vexo box test\"/ {print $1; exit}'); "
        "[ -n \"$w\" ] && exec xdotool key --window \"$w\" Return; sleep 0.1; done; exit 1");
    EXPECT_EQ(closed, 0) << "no dialog appeared";
  });
  int answer = MessageBoxW(window_, u"Something to say", u"Vexo box test", MB_OK | MB_ICONERROR);
  closer.join();
  EXPECT_EQ(answer, IDOK);
}

TEST_F(DesktopWindow, TerminationClosesTheMainWindow) {
  kill(getpid(), SIGTERM);
  EXPECT_TRUE(PumpUntil([] { return Has(WM_CLOSE); }));
}

TEST_F(DesktopWindow, SecondProcessFindsAndRaisesTheFirst) {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  setenv("VEXO_WINDOW_CHILD", "1", 1);
  Finished child = Run({self, "--gtest_filter=SecondInstance.FindsTheFirst"}, 20000);
  unsetenv("VEXO_WINDOW_CHILD");
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// The second process of the test above; a test of its own only there, so that a
// normal run neither lists nor skips it.
void FindsTheFirst() {
  DeviceConfig config;
  config.host = HostKind::Desktop;
  config.singleInstance = true;
  ASSERT_TRUE(StartDeviceAsProgram(config));
  HWND first = FindWindowW(ClassName, Title);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(FindWindowW(ClassName, u"No such title"), nullptr);
  if (first) {
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(uintptr_t(first) | 1)));
  }
  DeviceStop();
}

class SecondInstanceTest : public ::testing::Test {
 public:
  void TestBody() override { FindsTheFirst(); }
};

const bool secondInstanceRegistered =
    std::getenv("VEXO_WINDOW_CHILD") &&
    ::testing::RegisterTest("SecondInstance", "FindsTheFirst", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new SecondInstanceTest; });

}  // namespace
