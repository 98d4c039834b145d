// Opening a host file the device reads (a skin, a dictionary, a picture): only a
// regular file is taken, and the open never waits, so a FIFO or a device node put
// where a file was expected cannot hold the program up.
#pragma once

#include <sys/stat.h>

#include <string>

// A descriptor open for reading (still non-blocking) and the file's status in st;
// -1 when path is no regular file that can be opened.
int OpenRegularFile(const std::string& path, struct stat* st);
