// The device's current shape, as the runtime's own parts read it: the screen size in
// its current orientation, the pixels per inch, and the configuration and host the
// device was started with. DeviceStart and DeviceStop (the device room) fill and
// empty it; before and after, it is a headless device of the default shape.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/src/Host.h"
#include "platform/DeviceConfig.h"

struct ScreenShape {
  int width;
  int height;
  int dpi;
};

struct DeviceState {
  bool started = false;
  DeviceConfig config;
  std::unique_ptr<Host> host;
  int width = 0;
  int height = 0;
  int dpi = 96;
  uint32_t beeps = 0;
};

DeviceState& TheDeviceState();

ScreenShape CurrentScreen();

// The device's pixels for a length given at 96 DPI, halves upwards.
int DeviceScale(int length);

void CountDefaultBeep();
