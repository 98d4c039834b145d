// The clipboard: CF_UNICODETEXT only, over the system clipboard on the desktop
// (UTF-8 there; unpaired surrogates become U+FFFD) and an in-process store headless.
// SetClipboardData takes ownership of a LocalAlloc block; GetClipboardData's block
// stays valid until the clipboard is closed.
#pragma once

#include <cstddef>

#include "platform/Types.h"

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HLOCAL SetClipboardData(UINT format, HLOCAL block);
HLOCAL GetClipboardData(UINT format);
BOOL CloseClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
HLOCAL LocalAlloc(UINT flags, size_t bytes);
HLOCAL LocalFree(HLOCAL block);
