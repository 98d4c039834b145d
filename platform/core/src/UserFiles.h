// Small text files the runtime keeps for itself (the font-file cache, the record of
// a private runtime folder), read and written with plain system calls. The private
// folders they live in are made by MakePrivateFolders (platform/Device.h).
#pragma once

#include <string>

// The whole file, or false when it cannot be read, is larger than maxBytes or is not
// a regular file of the user's own (platform/core/src/OwnFiles.h).
bool ReadTextFile(const std::string& path, std::string* text, size_t maxBytes = 1 << 20);

// Writes text to a new file beside path (mode 0600) and renames it over path, so a
// reader sees the old file or the new one, never half of it. False (nothing
// changed) when the file cannot be written.
bool ReplaceTextFile(const std::string& path, const std::string& text);
