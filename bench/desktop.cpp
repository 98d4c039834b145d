// The desktop window's costs as users feel them: from DeviceStart to the first frame
// on screen, the memory that takes, and what an idle window burns. Needs an X
// display (xvfb-run -a bench_desktop).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/core/src/Host.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "platform/windows/src/ScreenComposition.h"

namespace {

LRESULT FaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetStockObject(LTGRAY_BRUSH));
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// DeviceStart, one full-screen window painted and presented (the window appears
// with that frame); returns the window.
HWND StartWithOneFrame() {
  DeviceConfig config;
  config.host = HostKind::Desktop;
  config.zoom = 2;
  if (!DeviceStart(config)) return nullptr;
  WNDCLASSW wc{};
  wc.lpfnWndProc = FaceProc;
  wc.lpszClassName = u"VexoBench";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"VexoBench", u"Bench", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return window;
}

void Stop() {
  UnregisterClassW(u"VexoBench", nullptr);
  DeviceStop();
}

void BM_DesktopStartToFirstFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  double residentMb = 0;
  for (auto _ : state) {
    HWND window = StartWithOneFrame();
    if (!window) {
      state.SkipWithError("the device did not start");
      return;
    }
    residentMb = ResidentMegabytes();
    state.PauseTiming();
    Stop();
    state.ResumeTiming();
  }
  state.counters["resident_MB"] = residentMb;
}
BENCHMARK(BM_DesktopStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// One composed screen to the window at zoom 2, all of it changed (Arg 0) or a key's
// area of 40x30 pixels (Arg 1): what every key press costs on top of its painting.
void BM_DesktopPresent(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  if (!StartWithOneFrame()) {
    state.SkipWithError("the device did not start");
    return;
  }
  const ScreenPixels& screen = ComposedScreenPixels();
  const RECT changed =
      state.range(0) ? RECT{100, 200, 140, 230} : RECT{0, 0, screen.width, screen.height};
  for (auto _ : state) CurrentHost().Present(screen, RectRegion::Of(changed));
  Stop();
}
BENCHMARK(BM_DesktopPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Ten seconds of a shown window with nothing to do; the CPU column is the whole
// process's (the socket watcher included).
void BM_DesktopIdleTenSeconds(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    HWND window = StartWithOneFrame();
    if (!window) {
      state.SkipWithError("the device did not start");
      return;
    }
    DevicePump(0);
    state.ResumeTiming();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
      DevicePump(uint32_t(left));
    }
    state.PauseTiming();
    state.counters["resident_MB"] = ResidentMegabytes();
    Stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DesktopIdleTenSeconds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
