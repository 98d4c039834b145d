// Finding the window of another running instance, for FindWindowW and
// SetForegroundWindow across processes. The first windowed instance listens on a
// private socket and answers for its own windows; a second start asks it. Only a
// process of the same user is answered.
#pragma once

#include <string>

#include "platform/Types.h"

// Starts answering for this process's windows (idempotent); false when another live
// instance already listens.
bool SingleInstanceListen();
void SingleInstanceStop();
// True when another live instance has a window of this class and title.
bool SingleInstanceFindRemote(const std::u16string& className, const std::u16string& title);
// Asks that instance to bring that window to the front.
bool SingleInstanceRaiseRemote(const std::u16string& className, const std::u16string& title);
// Serves waiting requests (the host calls it when the listening socket is readable);
// the descriptor to wait on, or -1.
void SingleInstanceServe();
int SingleInstanceDescriptor();
// What a raise request does besides SetForegroundWindow: the desktop host brings
// its real window to the front. Null: nothing more.
void SingleInstanceSetRaiseHandler(void (*raise)());
