// The resource calls over the tables the program handed to the device
// (DeviceSetResources). Menus loaded from a resource are the runtime's own menu
// objects; item texts are copied in and out.
#pragma once

#include "platform/Types.h"

HINSTANCE GetModuleHandleW(LPCWSTR moduleName);  // null: the program itself
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);  // cut to capacity-1
HICON LoadIconW(HINSTANCE instance, int id);  // only icon groups that exist

HMENU LoadMenuW(HINSTANCE instance, int id);
HMENU CreatePopupMenu();
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text);
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_POPUP = 0x0010;
BOOL DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
HMENU GetSubMenu(HMENU menu, int position);
int EnableMenuItem(HMENU menu, UINT item, UINT flags);  // previous state, -1 when missing
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
