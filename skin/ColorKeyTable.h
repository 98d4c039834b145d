// The key map's colours: each key of the face, and the display area, is painted in
// the key map panel in one flat colour of this table, and a pixel within 7 of an
// entry in every channel names that entry's key. The table is plain bytes so that
// tools drawing skins can use it without the rest of the skin.
#pragma once

#include <cstdint>

struct ColorKeyEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t code;
};

inline constexpr int KeyCount = 29;
// A channel that differs by 8 or more from the entry fails the match.
inline constexpr int KeyColorTolerance = 7;

// The order is also the order of the skin's key rectangles.
inline constexpr ColorKeyEntry ColorKeyTable[KeyCount] = {
    {48, 248, 128, '0'},  {48, 160, 128, '1'},  {208, 160, 16, '2'},  {248, 176, 120, '3'},
    {48, 80, 128, '4'},   {208, 88, 16, '5'},   {248, 120, 120, '6'}, {48, 16, 128, '7'},
    {208, 16, 16, '8'},   {248, 16, 120, '9'},  {208, 208, 16, '.'},  {208, 208, 40, ','},
    {248, 216, 120, '='}, {32, 16, 240, '/'},   {32, 96, 240, '*'},   {32, 160, 240, '-'},
    {32, 216, 240, '+'},  {32, 80, 40, 'i'},    {32, 136, 40, '%'},   {32, 184, 40, 'q'},
    {32, 232, 40, 's'},   {128, 120, 176, 'c'}, {128, 216, 176, 'l'}, {128, 16, 176, 'r'},
    {128, 248, 176, 'p'}, {24, 248, 248, 'b'},  {248, 248, 16, 'e'},  {24, 248, 120, 'n'},
    {128, 248, 120, 'm'},
};

// Index of the entry whose colour the pixel matches (the last one, should two ever
// match), or -1.
constexpr int MatchColorEntry(uint8_t red, uint8_t green, uint8_t blue) {
  int match = -1;
  for (int i = 0; i < KeyCount; ++i) {
    const ColorKeyEntry& e = ColorKeyTable[i];
    int dr = int(red) - int(e.red), dg = int(green) - int(e.green), db = int(blue) - int(e.blue);
    if (dr < 0) dr = -dr;
    if (dg < 0) dg = -dg;
    if (db < 0) db = -db;
    if (dr <= KeyColorTolerance && dg <= KeyColorTolerance && db <= KeyColorTolerance) match = i;
  }
  return match;
}

// Index of the entry for a key code, or -1.
constexpr int ColorEntryOf(char code) {
  int found = -1;
  for (int i = 0; i < KeyCount; ++i)
    if (ColorKeyTable[i].code == uint8_t(code)) found = i;
  return found;
}
