// The skin's costs on the shipped skins: a whole load (decode, 24-bit copy, key
// rectangles), a rotation's load of a picture kept, the key
// rectangles alone, and one repaint of a VGA face. Goals: LoadSkin under 10 ms, BuildKeyRects under
// 2 ms, PaintWindow under 1 ms (medians).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/CalcEngine.h"
#include "localization/Dictionary.h"
#include "localization/MessageTexts.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "skin/Skin.h"

namespace {

// What the shell would own and hand to the skin.
Skin skin;
CalcEngine engine;
MessageTexts messages;
Dictionary dictionary;
FaceState held;

void StartDevice(int width, int height) {
  DeviceConfig config;
  config.width = width;
  config.height = height;
  config.bundledRoot = std::string(VEXOCALC_SOURCE_DIR) + "/data/device";
  DeviceStart(config);
}

void Stop() {
  skin.ReleaseImage();
  DeviceStop();
}

void BM_LoadSkin(benchmark::State& state) {
  const int cx = int(state.range(0)), cy = int(state.range(1));
  StartDevice(cx, cy);
  for (auto _ : state) benchmark::DoNotOptimize(LoadSkin(skin));
  state.SetLabel(std::to_string(skin.Image().width) + "x" + std::to_string(skin.Image().height));
  Stop();
}
BENCHMARK(BM_LoadSkin)
    ->Args({240, 320})
    ->Args({320, 240})
    ->Args({240, 240})
    ->Args({480, 640})
    ->Args({640, 480})
    ->Args({480, 480})
    ->Unit(benchmark::kMillisecond);

// A rotation's LoadSkin once both orientations were shown: the picture kept of the
// other orientation is taken back (the file looked up).
void BM_LoadSkinRotatingBack(benchmark::State& state) {
  StartDevice(int(state.range(0)), int(state.range(1)));
  LoadSkin(skin);
  for (auto _ : state) {
    DeviceRotate();
    benchmark::DoNotOptimize(LoadSkin(skin));
  }
  Stop();
}
BENCHMARK(BM_LoadSkinRotatingBack)
    ->Args({240, 320})
    ->Args({480, 640})
    ->Unit(benchmark::kMillisecond);

void BM_BuildKeyRects(benchmark::State& state) {
  StartDevice(480, 640);
  LoadSkin(skin);
  for (auto _ : state) {
    skin.BuildKeyRects();
    benchmark::ClobberMemory();
  }
  Stop();
}
BENCHMARK(BM_BuildKeyRects)->Unit(benchmark::kMillisecond);

LRESULT FaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    held.text = FaceDisplayText(engine, messages, skin);
    held.memoryShown = engine.IsMemoryHeld() ? 1 : 0;
    PaintWindow(window, skin, held);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A held key, the memory indicator and the comma, with a long number to fit.
void BM_PaintWindow(benchmark::State& state) {
  StartDevice(480, 640);
  LoadSkin(skin);
  WNDCLASSW wc{};
  wc.lpfnWndProc = FaceProc;
  wc.lpszClassName = u"FACE";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"FACE", u"Face", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  engine.decimalSeparator = u',';
  held.separator = u',';
  engine.displayText = u"-1.23456789e+100";
  engine.memoryHeld = 1;
  engine.memoryValue = 1;
  held.pressedKey = '7';
  held.pressedInside = 1;
  for (auto _ : state) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  DestroyWindow(window);
  Stop();
}
BENCHMARK(BM_PaintWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
