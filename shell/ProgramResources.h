// The program's names and resources in the device's tables: what the program hands
// to the device at start, so that the runtime holds none of its own.
#pragma once

#include "platform/Device.h"

ProgramNames CalculatorNames();
ResourceTables ProgramResources();

// DeviceStart with the calculator's names in config, then its resources; false when
// the device cannot start (a line on stderr says why).
bool StartDeviceAsProgram(DeviceConfig config);
