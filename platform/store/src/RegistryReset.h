// The registry's part in the device's stop.
#pragma once

// Commits and closes the registry store, so the next device run opens its own.
void ResetRegistry();
