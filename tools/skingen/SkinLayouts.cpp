/*
 * Holds the tables from which the skins are drawn, with no drawing of its own. A set in SkinSets
 * joins a look to a list of layouts, and each layout refers to a key list whose cells count
 * columns and rows, not pixels. Render works out the pixel sizes from the layout's numbers and the
 * look's margin, and asks the look's keyLook function for the colours of each key's style. Sets
 * and layouts hold references, so what they name must be an object that lives as long as they do.
 */
#include "SkinLayouts.h"

// Twelve digits (a nine-digit negative entry with its separator and one more digit
// needs no more) and the three messages in English and in each sample dictionary.
// Keep it in step with data/dictionaries; the skin tests measure the shipped skins
// against the dictionaries themselves.
const std::vector<const char*> WholeDisplayTexts = {
    "888888888888",
    "Result too large",
    "Error",
    "Undefined",  // English
    "\u00DCberlauf",
    "Fehler",
    "Nicht definiert",  // German
    "D\u00E9passement",
    "Erreur",
    "Ind\u00E9fini",  // French
    "Desbordamiento",
    "Error",
    "Indefinido",  // Spanish
    "Overloop",
    "Fout",
    "Ongedefinieerd",  // Dutch
};

namespace {

using S = Style;

// Each entry gives code, column, row, column span, row span, legend and style. The code selects
// the key's colour in the key map. The spans must fill the grid without overlap: here 24 single
// cells, 4 for '=' and 2 for '0' make the 30 of 5 columns by 6 rows. Every list needs a '.' and an
// 'n', because Render takes the sizes of the extra comma and lit MS keys from their cells.
const std::vector<KeySpec> PortraitKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'r', 1, 0, 1, 1, "MR", S::Memory},
    {'p', 2, 0, 1, 1, "M+", S::Memory},       {'n', 3, 0, 1, 1, "MS", S::Memory},
    {'b', 4, 0, 1, 1, "\u2190", S::Clear},    {'c', 0, 1, 1, 1, "C", S::Clear},
    {'s', 1, 1, 1, 1, "\u00B1", S::Function}, {'q', 2, 1, 1, 1, "\u221A", S::Function},
    {'%', 3, 1, 1, 1, "%", S::Function},      {'i', 4, 1, 1, 1, "1/x", S::Function},
    {'7', 0, 2, 1, 1, "7", S::Digit},         {'8', 1, 2, 1, 1, "8", S::Digit},
    {'9', 2, 2, 1, 1, "9", S::Digit},         {'/', 3, 2, 1, 1, "\u00F7", S::Operator},
    {'*', 4, 2, 1, 1, "\u00D7", S::Operator}, {'4', 0, 3, 1, 1, "4", S::Digit},
    {'5', 1, 3, 1, 1, "5", S::Digit},         {'6', 2, 3, 1, 1, "6", S::Digit},
    {'-', 3, 3, 1, 1, "\u2212", S::Operator}, {'+', 4, 3, 1, 1, "+", S::Operator},
    {'1', 0, 4, 1, 1, "1", S::Digit},         {'2', 1, 4, 1, 1, "2", S::Digit},
    {'3', 2, 4, 1, 1, "3", S::Digit},         {'=', 3, 4, 2, 2, "=", S::Equals},
    {'0', 0, 5, 2, 1, "0", S::Digit},         {'.', 2, 5, 1, 1, ".", S::Digit}};

// Fills 7 columns by 4 rows: 24 single cells, two for '=', which is one column wide and two rows
// high, and two for '0'.
const std::vector<KeySpec> LandscapeKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'7', 1, 0, 1, 1, "7", S::Digit},
    {'8', 2, 0, 1, 1, "8", S::Digit},         {'9', 3, 0, 1, 1, "9", S::Digit},
    {'/', 4, 0, 1, 1, "\u00F7", S::Operator}, {'b', 5, 0, 1, 1, "\u2190", S::Clear},
    {'c', 6, 0, 1, 1, "C", S::Clear},         {'r', 0, 1, 1, 1, "MR", S::Memory},
    {'4', 1, 1, 1, 1, "4", S::Digit},         {'5', 2, 1, 1, 1, "5", S::Digit},
    {'6', 3, 1, 1, 1, "6", S::Digit},         {'*', 4, 1, 1, 1, "\u00D7", S::Operator},
    {'q', 5, 1, 1, 1, "\u221A", S::Function}, {'%', 6, 1, 1, 1, "%", S::Function},
    {'p', 0, 2, 1, 1, "M+", S::Memory},       {'1', 1, 2, 1, 1, "1", S::Digit},
    {'2', 2, 2, 1, 1, "2", S::Digit},         {'3', 3, 2, 1, 1, "3", S::Digit},
    {'-', 4, 2, 1, 1, "\u2212", S::Operator}, {'i', 5, 2, 1, 1, "1/x", S::Function},
    {'=', 6, 2, 1, 2, "=", S::Equals},        {'n', 0, 3, 1, 1, "MS", S::Memory},
    {'0', 1, 3, 2, 1, "0", S::Digit},         {'.', 3, 3, 1, 1, ".", S::Digit},
    {'+', 4, 3, 1, 1, "+", S::Operator},      {'s', 5, 3, 1, 1, "\u00B1", S::Function}};

// Fills 6 columns by 5 rows, with '=' over two columns and two rows as in the portrait list.
const std::vector<KeySpec> SquareKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'r', 1, 0, 1, 1, "MR", S::Memory},
    {'p', 2, 0, 1, 1, "M+", S::Memory},       {'n', 3, 0, 1, 1, "MS", S::Memory},
    {'b', 4, 0, 1, 1, "\u2190", S::Clear},    {'c', 5, 0, 1, 1, "C", S::Clear},
    {'7', 0, 1, 1, 1, "7", S::Digit},         {'8', 1, 1, 1, 1, "8", S::Digit},
    {'9', 2, 1, 1, 1, "9", S::Digit},         {'/', 3, 1, 1, 1, "\u00F7", S::Operator},
    {'q', 4, 1, 1, 1, "\u221A", S::Function}, {'%', 5, 1, 1, 1, "%", S::Function},
    {'4', 0, 2, 1, 1, "4", S::Digit},         {'5', 1, 2, 1, 1, "5", S::Digit},
    {'6', 2, 2, 1, 1, "6", S::Digit},         {'*', 3, 2, 1, 1, "\u00D7", S::Operator},
    {'i', 4, 2, 1, 1, "1/x", S::Function},    {'s', 5, 2, 1, 1, "\u00B1", S::Function},
    {'1', 0, 3, 1, 1, "1", S::Digit},         {'2', 1, 3, 1, 1, "2", S::Digit},
    {'3', 2, 3, 1, 1, "3", S::Digit},         {'-', 3, 3, 1, 1, "\u2212", S::Operator},
    {'=', 4, 3, 2, 2, "=", S::Equals},        {'0', 0, 4, 2, 1, "0", S::Digit},
    {'.', 2, 4, 1, 1, ".", S::Digit},         {'+', 3, 4, 1, 1, "+", S::Operator}};

// Four keys a row, so that legends of large type fit the narrow portrait screen.
const std::vector<KeySpec> TallPortraitKeys = {
    {'l', 0, 0, 1, 1, "MC", S::Memory},       {'r', 1, 0, 1, 1, "MR", S::Memory},
    {'p', 2, 0, 1, 1, "M+", S::Memory},       {'n', 3, 0, 1, 1, "MS", S::Memory},
    {'b', 0, 1, 1, 1, "\u2190", S::Clear},    {'c', 1, 1, 1, 1, "C", S::Clear},
    {'s', 2, 1, 1, 1, "\u00B1", S::Function}, {'q', 3, 1, 1, 1, "\u221A", S::Function},
    {'%', 0, 2, 1, 1, "%", S::Function},      {'i', 1, 2, 1, 1, "1/x", S::Function},
    {'/', 2, 2, 1, 1, "\u00F7", S::Operator}, {'*', 3, 2, 1, 1, "\u00D7", S::Operator},
    {'7', 0, 3, 1, 1, "7", S::Digit},         {'8', 1, 3, 1, 1, "8", S::Digit},
    {'9', 2, 3, 1, 1, "9", S::Digit},         {'-', 3, 3, 1, 1, "\u2212", S::Operator},
    {'4', 0, 4, 1, 1, "4", S::Digit},         {'5', 1, 4, 1, 1, "5", S::Digit},
    {'6', 2, 4, 1, 1, "6", S::Digit},         {'+', 3, 4, 1, 1, "+", S::Operator},
    {'1', 0, 5, 1, 1, "1", S::Digit},         {'2', 1, 5, 1, 1, "2", S::Digit},
    {'3', 2, 5, 1, 1, "3", S::Digit},         {'=', 3, 5, 1, 2, "=", S::Equals},
    {'0', 0, 6, 2, 1, "0", S::Digit},         {'.', 2, 6, 1, 1, ".", S::Digit}};

// The column and row counts must match the key list, since Render divides the room by them. For
// the first entry, if the display text keeps its size of 24, the display is 24 + 2 * 7 = 38 high
// and the keys start at 4 + 38 + 4 + 2 = 48; a cell is then (240 - 8 - 16) / 5 = 43.2 wide and
// (264 - 48 - 20) / 6, about 32.7, high.
const std::vector<Layout> StandardLayouts = {
    {"VexoCalc_P", 240, 268, 5, 6, 24, 7, 17, PortraitKeys},
    {"VexoCalc_L", 320, 188, 7, 4, 28, 9, 16, LandscapeKeys},
    {"VexoCalc_S", 240, 188, 6, 5, 24, 7, 14, SquareKeys},
};

// Legends of size 23 have capitals 16.8 pixels high; a tighter display leaves the
// keys the room.
const std::vector<Layout> HighContrastLayouts = {
    {"VexoCalc_P", 240, 268, 4, 7, 24, 5, 23, TallPortraitKeys},
    {"VexoCalc_L", 320, 188, 7, 4, 28, 5, 23, LandscapeKeys},
    {"VexoCalc_S", 240, 188, 6, 5, 24, 3, 23, SquareKeys},
};

// Gives the fill, then the legend. Memory keys share the fill of function keys and differ from
// them by the legend's colour alone.
KeyLook StandardKey(Style style) {
  switch (style) {
    case Style::Digit: return {{62, 68, 82}, {248, 250, 252}};
    case Style::Function: return {{44, 49, 60}, {248, 250, 252}};
    case Style::Memory: return {{44, 49, 60}, {112, 214, 200}};
    case Style::Operator: return {{62, 96, 156}, {255, 255, 255}};
    case Style::Equals: return {{236, 132, 44}, {255, 255, 255}};
    case Style::Clear: return {{186, 64, 58}, {255, 255, 255}};
  }
  // Reached only by a value that is none of the enumerators; a new style without a case would end
  // up here too.
  return {Black, White};
}

// The style is ignored, but the parameter has to stay: Look::keyLook is a pointer to a function
// that takes one.
KeyLook HighContrastKey(Style) { return {Black, White}; }

// Designated initializers must follow the order in which Look declares its fields. The displayText
// colour also reaches the GIF as the bottom-right pixel of the pressed face.
const Look StandardLook{.shape = KeyShape::Raised,
                        .margin = 4,
                        .body = {28, 31, 38},
                        .bodyShadow = {16, 18, 23},
                        .displayBack = {14, 22, 30},
                        .displayRim = {52, 60, 74},
                        .displayText = {226, 244, 255},
                        .displayRimWidth = 1,
                        .indicatorLit = {255, 186, 64},
                        .keyLook = StandardKey};
// Black, and white at full strength: 21 : 1 wherever a legend or the display text
// meets its ground.
const Look HighContrastLook{.shape = KeyShape::Outlined,
                            .margin = 2,
                            .body = Black,
                            .bodyShadow = Black,
                            .displayBack = Black,
                            .displayRim = White,
                            .displayText = White,
                            .displayRimWidth = 2,
                            .indicatorLit = White,
                            .keyLook = HighContrastKey};

}  // namespace

// Each set gives six files, three layouts at two scales. Both sets use the same layout names, so
// their folders must differ or the second set would overwrite the first.
const std::vector<SkinSet> SkinSets = {
    {"", StandardLook, StandardLayouts},
    {"HighContrast", HighContrastLook, HighContrastLayouts},
};
