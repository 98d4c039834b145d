// The runtime's hot paths: a message through the queue, a window's repaint at once,
// and the composition of a VGA screen that the host is handed after each repaint.
#include <benchmark/benchmark.h>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

namespace {

LRESULT Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND StartWithWindow(int width, int height) {
  DeviceConfig config;
  config.width = width;
  config.height = height;
  DeviceStart(config);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Quiet;
  wc.lpszClassName = u"Bench";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"Bench", u"Bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  DevicePump();
  return window;
}

void BM_PostAndDispatch(benchmark::State& state) {
  HWND window = StartWithWindow(240, 320);
  MSG msg{};
  for (auto _ : state) {
    PostMessageW(window, WM_USER, 1, 2);
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    benchmark::DoNotOptimize(DispatchMessageW(&msg));
  }
  DeviceStop();
}
BENCHMARK(BM_PostAndDispatch);

// A key's rectangle repainted at once, as a tap does; includes composing the VGA
// screen and handing it to the host.
void BM_InvalidateAndUpdateKey(benchmark::State& state) {
  HWND window = StartWithWindow(480, 640);
  RECT key{40, 300, 100, 340};
  for (auto _ : state) {
    InvalidateRect(window, &key, FALSE);
    UpdateWindow(window);
  }
  DeviceStop();
}
BENCHMARK(BM_InvalidateAndUpdateKey)->Unit(benchmark::kMicrosecond);

void BM_ComposeVgaScreen(benchmark::State& state) {
  StartWithWindow(480, 640);
  int width = 0, height = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DeviceScreen(&width, &height));
  DeviceStop();
}
BENCHMARK(BM_ComposeVgaScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

// The drawing benchmarks live beside these, in their own file.
#include "platform_drawing.inc"

BENCHMARK_MAIN();
