// The input calls are public (platform/Device.h): hosts and the script runner use
// the same entry points.
#pragma once

#include "platform/Device.h"
