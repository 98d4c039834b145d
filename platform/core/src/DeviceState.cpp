#include "platform/core/src/DeviceState.h"

namespace {

constexpr int TopBarHeight96 = 26;

// Calls made before DeviceStart (or after DeviceStop) see a headless device of the
// default shape rather than a missing host.
Host& FallbackHost() {
  static std::unique_ptr<Host> host = MakeHeadlessHost();
  return *host;
}

}  // namespace

DeviceState& TheDeviceState() {
  static DeviceState device;
  return device;
}

int DeviceScale(int length) { return (length * CurrentScreen().dpi + 48) / 96; }

ScreenShape CurrentScreen() {
  const DeviceState& d = TheDeviceState();
  if (!d.started) return ScreenShape{240, 320, 96};
  return ScreenShape{d.width, d.height, d.dpi};
}

Host& CurrentHost() {
  DeviceState& d = TheDeviceState();
  return d.host ? *d.host : FallbackHost();
}

const DeviceConfig& DeviceConfiguration() { return TheDeviceState().config; }

int DeviceBarHeight() { return DeviceScale(TopBarHeight96); }

void CountDefaultBeep() { ++TheDeviceState().beeps; }

uint32_t DeviceBeepCount() { return TheDeviceState().beeps; }

uint64_t DeviceClockMs() { return CurrentHost().NowMs(); }
