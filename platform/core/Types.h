// The basic types, handles, records and constants of the device runtime.
// Handles are distinct pointer types to the runtime's own objects, so a device
// context cannot be passed where a window is expected. Texts at the boundary are
// UTF-16 (char16_t); flags stored or passed between parts are 32-bit.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ATOM = uint16_t;
using WCHAR = char16_t;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using UINT_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using LCID = uint32_t;
using LCTYPE = uint32_t;
using REGSAM = uint32_t;

// BOOL is a 32-bit integer, so a call may report success with a nonzero value other than 1. Test a
// result against FALSE, or directly as a condition; comparing it with TRUE would miss a 2.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Opaque runtime objects behind the handles.
struct WindowObject;
struct DcObject;
struct BitmapObject;
struct FontObject;
struct BrushObject;
struct PenObject;
struct MenuObject;
struct AccelObject;
struct IconObject;
struct FileObject;
struct RegKeyObject;
struct ModuleObject;
struct RegionObject;

using HWND = WindowObject*;
using HDC = DcObject*;
using HBITMAP = BitmapObject*;
using HFONT = FontObject*;
using HBRUSH = BrushObject*;
using HPEN = PenObject*;
using HMENU = MenuObject*;
using HACCEL = AccelObject*;
using HICON = IconObject*;
using HANDLE = FileObject*;  // files only
using HKEY = RegKeyObject*;
using HINSTANCE = ModuleObject*;
using HRGN = RegionObject*;
using HLOCAL = void*;  // a fixed local block is its own address

// Red lands in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. Screen and icon pixels are
// 0x00RRGGBB, so red and blue must change places between the two. An argument above 255 is cut to
// its low byte by the BYTE parameter, so 256 becomes 0.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
// LOWORD and HIWORD look at the low 32 bits only and give unsigned halves. A coordinate packed as
// -5 comes back as 65531 and needs a cast to int16_t before it is negative again.
constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Each half passes through uint16_t first; otherwise the sign bits of a negative lo would
// overwrite hi. MAKELPARAM(-1, 2) is 0x0002FFFF, from which HIWORD still reads 2.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return LPARAM((uint32_t(uint16_t(lo))) | (uint32_t(uint16_t(hi)) << 16));
}

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
// Right and bottom lie just outside the area, so the width is right - left with nothing added:
// left 10 and right 50 cover 40 pixels, columns 10 to 49.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  void* hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Counts the terminating zero, so a face name has at most 31 code units.
inline constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
  // By the GDI convention a negative height asks for the height of the characters and a positive
  // one for the height of the whole cell, which includes the internal leading; the sign must
  // survive any scaling.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

// The fields add up to 40 bytes with no padding, the layout of the header in a BMP file. Changing
// a field's type or order would break both biSize and any code that relies on that layout. By the
// DIB convention a negative biHeight means the rows run top first.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
// Blue comes first, so on a little-endian machine the four bytes read as one DWORD give
// 0x00RRGGBB, the reverse of a COLORREF.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
// The one-element array marks where a colour table starts. sizeof counts a single entry (44
// bytes), so a longer table needs a larger block, with its size worked out from the number of
// entries.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// fMask says which of the other fields take part in a get or set, through the MIIM_ bits; cbSize
// holds the size of the record. When text is fetched, dwTypeData points to the caller's buffer and
// cch gives its room in code units, not bytes.
struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  // 32 bits wide, so it cannot carry a pointer on a 64-bit machine; an index or an id fits.
  DWORD dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
};

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[2];
  DWORD dwData;
  intptr_t iString;
};

struct TBBUTTONINFOW {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  LPARAM lParam;  // the shell's menu bar keeps the button's pop-up menu (HMENU) here
  LPWSTR pszText;
  int cchText;
};

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
  COLORREF clrBk;
};

// The four bit-fields share one 32-bit UINT (1 + 1 + 1 + 29). A one-bit field keeps only the
// lowest bit of what is assigned: storing 2 leaves 0, so reduce a flag test to 0 or 1 first.
struct SHACTIVATEINFO {
  DWORD cbSize;
  HWND hwndLastFocus;
  UINT fSipUp : 1;
  UINT fSipOnDeactivation : 1;
  UINT fActive : 1;
  UINT fReserved : 29;
};

// fVirt holds the F... flags below. With FVIRTKEY, key is a virtual key code; without it, a
// character. Ctrl+C as a virtual key has fVirt 0x09 (FVIRTKEY | FCONTROL), or 0x89 when it also
// carries ACCEL_LAST_ENTRY.
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
// Numbers from here up have a meaning private to the window class that receives them, so the TB_
// messages make sense only when sent to the menu bar.
inline constexpr UINT WM_USER = 0x0400;

// Toolbar messages answered by the shell's menu bar.
inline constexpr UINT TB_GETBUTTON = WM_USER + 23;       // 1047
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;     // 1048
inline constexpr UINT TB_GETBUTTONINFOW = WM_USER + 63;  // 1087
inline constexpr UINT TB_SETBUTTONINFOW = WM_USER + 64;  // 1088
inline constexpr DWORD TBIF_TEXT = 0x02;
inline constexpr DWORD TBIF_LPARAM = 0x10;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
inline constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
inline constexpr int I_IMAGENONE = -2;

// Window styles and placement.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
// 0x80000000 does not fit a signed int; the explicit cast turns it into the lowest int,
// -2147483648, which no real position uses.
inline constexpr int CW_USEDEFAULT = int(0x80000000);
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// WM_ACTIVATE, WM_SETTINGCHANGE.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM SETTINGCHANGE_RESET = 0x3002;

// Virtual keys and accelerator flags.
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_CONTROL = 0x11;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
inline constexpr BYTE ACCEL_LAST_ENTRY = 0x80;  // marks the table's last entry

// Menus.
inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_ID = 0x0002;
inline constexpr UINT MIIM_SUBMENU = 0x0004;
inline constexpr UINT MIIM_TYPE = 0x0010;
inline constexpr UINT MFT_STRING = 0x0000;
// MF_BYCOMMAND and MF_ENABLED are zero, so masking with them finds nothing: they are recognised by
// the absence of MF_BYPOSITION and MF_GRAYED.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_BYPOSITION = 0x0400;
// Includes the MF_GRAYED bit, so testing a state with & MF_GRAYED catches both spellings, while
// comparing for equality with either one misses the other.
inline constexpr UINT MFS_GRAYED = 0x0003;

// Drawing.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr LONG OBJ_BITMAP = 7;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int PS_SOLID = 0;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;  // paints nothing
inline constexpr int NULLREGION = 1;  // a clip with nothing in it
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr UINT DT_LEFT = 0x00;
inline constexpr UINT DT_CENTER = 0x01;
inline constexpr UINT DT_RIGHT = 0x02;
// Takes effect only together with DT_SINGLELINE, as in Win32.
inline constexpr UINT DT_VCENTER = 0x04;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// Files.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// All bits set, not null, so a failed open has to be compared with this value; a null test would
// let it through. It is const rather than constexpr because a reinterpret_cast is not allowed in a
// constant expression.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t(0));
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// Registry.
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001));
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Error codes returned by the registry calls.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_OUTOFMEMORY = 14;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BUSY = 170;  // another process holds the store's write lock
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;

// Message boxes, locale, process start, clipboard, memory.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr int IDOK = 1;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;

// Shell.
inline constexpr DWORD SHCMBF_HMENU = 0x0010;
