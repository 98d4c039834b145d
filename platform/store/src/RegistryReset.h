// The registry's part in the device's run and stop.
#pragma once

// Commits and closes the registry store, so the next device run opens its own. Changes
// held for a store another process has locked wait up to a second more to land.
void ResetRegistry();
// Called each time a change is held for a store another process has locked, so that
// the device can retry them on a timer of its own.
void SetHeldChangesHook(void (*hook)());
// Lands the held changes of the current store without waiting; true while some are
// still held.
bool RetryHeldChanges();
