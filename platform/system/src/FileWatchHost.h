// The hosts' side of the file watch: the descriptor that becomes readable when a
// watched folder changes, and the step that reads its events and posts the message.
#pragma once

// -1 while nothing is watched.
int FileWatchDescriptor();
// Never blocks; posts the watch's message once for any number of saves read.
void FileWatchServe();
