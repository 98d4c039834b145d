// Every value the program keeps in the settings key, with its type and the default
// that is written back when it is missing. The four texts are the user's settings;
// the rest is the calculator's saved state, written by SaveState.
#pragma once

#include <cstddef>

#include "platform/Types.h"

inline constexpr const char16_t* AppPathName = u"AppPath";
inline constexpr const char16_t* SkinFolderName = u"SkinFolder";
inline constexpr const char16_t* FileTypeName = u"FileType";
inline constexpr const char16_t* DefaultAppName = u"DefaultApp";
inline constexpr const char16_t* CurName = u"Cur";
inline constexpr const char16_t* EnteringName = u"1";
inline constexpr const char16_t* PointEnteredName = u"2";
inline constexpr const char16_t* FractionStartedName = u"3";
inline constexpr const char16_t* IsMemName = u"IsMem";
inline constexpr const char16_t* InMemoryName = u"InMemory";

// The dictionary's folder is spelt in lower case, the skins' folder is not.
inline constexpr const char16_t* DefaultAppPath = u"\\windows";
inline constexpr const char16_t* DefaultSkinFolder = u"\\Windows";
inline constexpr const char16_t* DefaultFileType = u"gif";
inline constexpr const char16_t* DefaultDefaultApp = u"calc.exe";

// DefaultApp is read through the path without its leading backslash: the same key.
inline constexpr const char16_t* DefaultAppKeyPath = u"Software\\Tarnwell\\Vexo Calculator";

struct SettingEntry {
  const char16_t* name;
  DWORD type;                   // REG_SZ, REG_DWORD or REG_BINARY
  const char16_t* textDefault;  // REG_SZ: the default written back
  DWORD dwordDefault;           // REG_DWORD: the default written back
  DWORD bytes;                  // REG_BINARY: the size stored (no default)
};

inline constexpr SettingEntry SettingsCatalogue[] = {
    {AppPathName, REG_SZ, DefaultAppPath, 0, 0},
    {SkinFolderName, REG_SZ, DefaultSkinFolder, 0, 0},
    {FileTypeName, REG_SZ, DefaultFileType, 0, 0},
    {DefaultAppName, REG_SZ, DefaultDefaultApp, 0, 0},
    {CurName, REG_BINARY, nullptr, 0, 8},
    {EnteringName, REG_DWORD, nullptr, 0, 0},
    {PointEnteredName, REG_DWORD, nullptr, 0, 0},
    {FractionStartedName, REG_DWORD, nullptr, 0, 0},
    {IsMemName, REG_DWORD, nullptr, 0, 0},
    {InMemoryName, REG_BINARY, nullptr, 0, 8},
};

// The entry of a name (compared without case, as the registry does), or null.
const SettingEntry* FindSetting(const char16_t* name);
