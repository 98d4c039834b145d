// The program on the device it is given: the calculator's own start-up and loop,
// or its start-up and then a driver (a script, typed keys) in place of the loop.
#pragma once

#include <functional>
#include <string>

#include "platform/Device.h"
#include "shell/CalculatorSession.h"

// The calculator in its window; its few error lines go to stderr through stdio.
int RunApplication(const DeviceConfig& config);
// The calculator started and handed to drive, whose result is the exit status; when
// the start-up ends the program at once (no skin could be loaded), the status it
// asked for, and drive is not called.
int RunDrivenApplication(const DeviceConfig& config,
                         const std::function<int(const CalculatorSession&)>& drive);

// The device described, with the key outline painter and the program's instance
// handle; false when the device cannot start (a line on stderr says why).
// InitInstance or WinMain follows.
bool StartDevice(const DeviceConfig& config);
// The process's own state back to what a fresh process starts with, for in-process
// runs (tests, benchmarks) that start the program again and again.
void ResetProgramState();
// Where the bundled device data and the user's own device folder are; the user's
// folders are "" for a user without a home (platform/UserFolders.h).
std::string BundledDeviceRoot();
std::string UserDeviceRoot();
std::string UserCacheFolder();  // $XDG_CACHE_HOME/vexocalc
// Where the settings are kept when nothing else is named: $VEXOCALC_REGISTRY, else
// $XDG_CONFIG_HOME/vexocalc/registry.sqlite3 (~/.config when unset).
std::string DefaultRegistryFile();
