// Starting and steering the emulated device. The program (or a test) describes the
// device once with a DeviceConfig and calls DeviceStart before any other call of
// the runtime; DeviceStop releases everything. The controls are what a user does to
// the device from outside (platform/DeviceControls.h); the rest is what the headless
// host offers to tests and scripts (the pump, the composed screen).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DesktopOverlay.h"
#include "platform/DeviceConfig.h"
#include "platform/DeviceControls.h"
#include "platform/ResourceTables.h"
#include "platform/Types.h"

bool DeviceStart(const DeviceConfig& config);  // false with a line on stderr (no display, ...)
void DeviceStop();

// Runs every message that is waiting, the paints of an idle queue and the timers
// that are due, then returns. Headless, waitMs advances the virtual clock that far
// first, firing timers in due order; on the desktop it waits for real. Returns
// false once WM_QUIT was taken (its exit code in *exitCode when given). Key
// messages meet the accelerator table the program loaded last, as in its own loop.
bool DevicePump(uint32_t waitMs = 0, int* exitCode = nullptr);

// The composed screen, 0x00RRGGBB per pixel, rows top first.
std::vector<uint32_t> DeviceScreen(int* width, int* height);
bool DeviceScreenshot(const std::string& pngPath);  // PNG of the composed screen
