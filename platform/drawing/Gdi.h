// Drawing: device contexts, screen-format (32-bit) bitmaps, 24-bit DIB sections
// with the device's byte layout (rows top first for a negative height, bytes blue,
// green, red, rows padded to 4 bytes), BitBlt with format conversion and clipping,
// fonts from a LOGFONT (negative height: character height in pixels; 0: the default
// size; weight 700: bold; empty face: the system's sans-serif), text measuring and
// single-line DrawTextW with anti-aliased glyphs in the text colour.
// SelectObject and DeleteObject are overloaded per object type.
#pragma once

#include "platform/Types.h"

HDC GetDC(HWND window);  // null: the screen
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);  // null: compatible with the screen
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);  // HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);  // screen format, black
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);               // 24-bit BI_RGB only
int GetObjectW(HBITMAP bitmap, int size, void* out);  // fills a BITMAP

HBITMAP SelectObject(HDC dc, HBITMAP bitmap);  // each returns the object it replaces
HFONT SelectObject(HDC dc, HFONT font);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HPEN SelectObject(HDC dc, HPEN pen);
BOOL DeleteObject(HBITMAP bitmap);
BOOL DeleteObject(HFONT font);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HPEN pen);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xs, int ys,
            DWORD rop);                   // SRCCOPY; clipped at every edge
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The clip every drawing call of a context keeps to: IntersectClipRect narrows it
// to a rectangle in context coordinates, SelectClipRgn makes it a copy of a region
// (in the context's device units) within all the context may draw on, and with no
// region gives back all of that (its bitmap, or the window part it was made for: a
// paint's is the window's update region). Both return NULLREGION, SIMPLEREGION or
// COMPLEXREGION, 0 for a context that is not alive.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
BOOL RectVisible(HDC dc, const RECT* rect);  // whether any of it is inside the clip

// A region is a few rectangles; one that would need more is held as more than it
// is, never less (see GetUpdateRgn).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
BOOL DeleteObject(HRGN region);

HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit,
                           int* partialExtents, SIZE* size);
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);  // count -1: to NUL
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetStockObject(int brush);  // WHITE_BRUSH, BLACK_BRUSH, ...; never deleted
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
HPEN CreatePen(int style, int width, COLORREF color);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // outline in the pen
