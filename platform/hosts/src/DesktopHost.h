// The desktop host: the device screen in an SDL window (DesktopHost.cpp).
#pragma once

#include <memory>

#include "platform/core/src/Host.h"

std::unique_ptr<Host> MakeDesktopHost();
