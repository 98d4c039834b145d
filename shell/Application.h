// The program as the command line asks for it: the device described by the
// options, then the calculator's own start-up and loop, or a script driving it.
#pragma once

#include <ostream>

#include "shell/CommandLine.h"

int RunApplication(const Options& options, std::ostream& out, std::ostream& err);
// Where the bundled device data and the user's own device folder are.
std::string BundledDeviceRoot();
std::string UserDeviceRoot();
