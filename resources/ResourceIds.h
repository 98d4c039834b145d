// The ids of the program's resources and of the commands its menu and accelerators
// send: the one place these numbers are written. The code names them from here.
#pragma once

namespace resources {

// The string table.
inline constexpr unsigned TitleString = 1;      // "Calculator", the main window's title
inline constexpr unsigned ClassNameString = 3;  // "CALC", the main window's class
inline constexpr unsigned EditString = 104;     // the menu bar's button
inline constexpr unsigned DoneString = 301;
inline constexpr unsigned SkinErrorString = 302;         // the message of a skin that cannot load
inline constexpr unsigned SettingsKeyString = 303;       // the settings key's path
inline constexpr unsigned ErrorMessageString = 304;      // shown for "Error"
inline constexpr unsigned BigNumberMessageString = 305;  // shown for "BigNumberError"
inline constexpr unsigned UndefinedMessageString = 306;  // shown for "Undefined"
inline constexpr unsigned BackspaceHintString = 307;     // the hold tooltip's hints
inline constexpr unsigned SetMemoryHintString = 308;
// The keys' names a screen reader says: one string per code of KeyNameCodes, in its
// order, from FirstKeyNameString on ("Zero" for '0' ... "Memory store" for 'n').
inline constexpr char KeyNameCodes[] = "0123456789.+-*/=%iqsbclrpn";
inline constexpr unsigned FirstKeyNameString = 309;

// Menus, the menu bar, accelerators, the icon.
inline constexpr int MainMenu = 102;
inline constexpr int MainMenuBar = 102;
inline constexpr int MainAccelerators = 3;
inline constexpr int MainIcon = 105;

// Commands (WM_COMMAND's low word).
inline constexpr unsigned CommandClose = 1;         // Ctrl+Q
inline constexpr unsigned CommandEditMenu = 40001;  // the menu bar's Edit button
inline constexpr unsigned CommandCtrlA = 40003;     // Ctrl+A, left to default handling
inline constexpr unsigned CommandCopy = 40004;
inline constexpr unsigned CommandPaste = 40005;

// The "CEUX" resource "HI_RES_AWARE": the program draws at the screen's own resolution.
inline constexpr unsigned HighResolutionAware = 1;

}  // namespace resources
