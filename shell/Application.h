// The program as the command line asks for it: the device described by the
// options, then the calculator's own start-up and loop, or a script driving it.
#pragma once

#include <istream>
#include <ostream>

#include "platform/Device.h"
#include "shell/CommandLine.h"

// The calculator in its window; its few error lines go to stderr through stdio.
int RunApplication(const Options& options);
// A run driven by --keys or --script (read from `in` when its path is "-"), printing
// what the keys or the script ask for on `out`.
int RunDrivenApplication(const Options& options, std::istream& in, std::ostream& out,
                         std::ostream& err);

// The device described, with the engine's hooks, the key outline painter and the
// program's instance handle; false when the device cannot start (a line on stderr
// says why). InitInstance or WinMain follows.
bool StartDevice(const DeviceConfig& config);
// The process's own state back to what a fresh process starts with, for in-process
// runs (tests, benchmarks) that start the program again and again.
void ResetProgramState();
// Where the bundled device data and the user's own device folder are; the user's
// folders are "" for a user without a home (platform/UserFolders.h).
std::string BundledDeviceRoot();
std::string UserDeviceRoot();
std::string UserCacheFolder();  // $XDG_CACHE_HOME/vexocalc
