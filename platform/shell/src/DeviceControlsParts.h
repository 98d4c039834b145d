// The controls' part in the device's stop: the menu commands still queued are dropped.
#pragma once

void ResetDeviceControls();
