// The calculator's face: one skin image of three equal panels side by side (normal
// face, pressed face, key map), the key rectangles found in the key map, the
// display font that follows the display area, and the face composed from them.
// It knows nothing of what a key does; the engine and the input decide that.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Text.h"
#include "platform/Image.h"
#include "platform/Types.h"
#include "skin/ColorKeyTable.h"
#include "skin/FaceState.h"
#include "skin/SkinBitmap.h"

class CalcEngine;
class MessageTexts;

// The key map panel of a skin picture as key codes: for each pixel the index in
// ColorKeyTable of the colour it matches, or NoKeyColor. A key map is flat areas of
// a few colours, so each row is held as its runs of one code, left to right.
struct KeyCodeMap {
  static constexpr uint8_t NoKeyColor = 0xFF;
  struct Run {
    uint16_t end;  // the column after the run's last
    uint8_t code;
  };
  std::vector<Run> runs;
  std::vector<uint32_t> rowStart;  // row y's runs are runs[rowStart[y]] to runs[rowStart[y + 1]]
  int32_t width = 0;
  int32_t height = 0;

  // The code at a point inside the map.
  uint8_t At(int32_t x, int32_t y) const;
};
// A skin file decoded: its normal and pressed panels side by side, and its key map
// panel, each at 24 bits; columns beyond three panels are left out.
struct DecodedSkin {
  SkinBitmap faces;
  SkinBitmap keyMap;
};
// The key map panel's colours as key codes.
KeyCodeMap ReadKeyMap(const SkinBitmap& keyMap);

// The skin holds the file's picture as the face needs it: the normal and the pressed
// panel at 24 bits (Image(), 2 × panelWidth wide), and the key map as key codes,
// which answer every question the key map's colours did.
// Invariants: panelWidth is the file's width / 3 while an image is loaded and 0
// while none is; every key rectangle lies inside [0, panelWidth) × [0, height) of the
// image it was built from, or is {0, 0, 0, 0}; right and bottom are the last column
// and row of the key's colour, and users treat them as exclusive.
class Skin {
 public:
  Skin() = default;
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;
  virtual ~Skin() = default;

  // The key under a point of the face (panel coordinates), or 0.
  KeyCode KeyAt(int32_t x, int32_t y) const;
  // The table index of the key map colour at a point, or -1 (also off the panel).
  int MatchKeyColor(int32_t x, int32_t y) const;
  // Recomputes all 29 rectangles from the key map of the current image.
  void BuildKeyRects();
  // The rectangle of a key code; false and {0, 0, 0, 0} for a code outside the
  // table; true and {0, 0, 0, 0} for a key the skin does not paint.
  bool KeyRect(KeyCode code, RECT* rect) const;
  // Where the memory indicator shows: the 'm' picture, in its own size, with its
  // top-left corner on that of the 'n' key, which it may overreach.
  RECT MemoryIndicatorRect() const;

  // Makes the image the picture of the file at a device path, with its key
  // rectangles. The file is looked up every time and decoded, unless it is the file
  // of the image shown before the current one (the other orientation's, after a
  // rotation), kept with its rectangles while its stamp is settled and unchanged.
  // Only the image shown and that one are kept; a failed load may leave both, for
  // the caller to drop with ReleaseImage.
  bool LoadSkinImage(const Text& path);
  // The image becomes the decoded face panels of the stamped file and the key map its
  // key map panel read as key codes (faces and keys get what they replace), and the
  // key rectangles are built from the key map, or are those already found in it with
  // FindKeyRects.
  void TakeImage(DecodedSkin& decoded, const ImageFileStamp& stamp);
  void TakeImage(SkinBitmap& faces, KeyCodeMap& keys, const ImageFileStamp& stamp,
                 const RECT (&found)[KeyCount]);
  // No image (panelWidth 0) and none kept; the key rectangles stay as they are.
  void ReleaseImage();
  // Display font from the display rectangle: its height in pixels, bold.
  void SetDisplayFont(const RECT& display);
  // The display font from the display rectangle of the current key map, as every
  // load that succeeds leaves it.
  void SetDisplayFontFromKeyMap();
  // Composes the whole face into dc: background, text, comma, memory indicator,
  // and the key in its pressed look when pressed is non-zero.
  void PaintFace(HDC dc, KeyCode key, const Text& text, int32_t pressed);

  bool HasImage() const { return image.HasPixels() && panelWidth > 0 && image.height > 0; }
  const SkinBitmap& Image() const { return image; }
  int32_t PanelWidth() const { return panelWidth; }

  // What FitToDisplay last answered, and for which font, display width and text:
  // asked the same again it answers without measuring.
  struct FittedText {
    LOGFONTW font{};
    LONG width = -1;
    Text text;
    Text fitted;
  };

  LOGFONTW displayFont{};
  mutable FittedText lastFit;
  int32_t memoryShown = 0;
  char16_t separator = 0;
  RECT keyRects[KeyCount]{};

 private:
  // The spare becomes the image shown and the image shown the spare.
  void SwapWithSpare();
  // No spare image kept.
  void ReleaseSpare();

  SkinBitmap image;
  KeyCodeMap keys;
  int32_t panelWidth = 0;
  // The file the image was decoded from; empty when none or not known.
  ImageFileStamp imageStamp;
  // The image shown before the current one, with its file's stamp and its key
  // rectangles: one at most, so never more than two images are kept.
  SkinBitmap spareImage;
  KeyCodeMap spareKeys;
  ImageFileStamp spareStamp;
  RECT spareRects[KeyCount]{};
};

// What a skin load found: whether the image loaded, and the device path of the
// file sought (folder + "\" + name, the folder as stored).
struct SkinLoad {
  bool loaded = false;
  Text path;
  explicit operator bool() const { return loaded; }
};
// Loads the skin for the screen's current shape and resolution.
// On failure the skin is left without an image and nothing is shown or started:
// telling the user, the fallback program and the quit are the shell's.
SkinLoad LoadSkin(Skin& skin);
// The device path of the skin file for the screen's current shape and resolution.
Text SkinFilePath();
// The file at a device path decoded by the shell's image loader into its 24-bit
// panels (none for a picture narrower than three pixels), with the stamp of the
// very file decoded; false when it cannot be.
bool DecodeSkinFile(const Text& path, DecodedSkin& picture, ImageFileStamp& stamp);
// The rectangles of the keys in a key map, found as a skin finds its own
// (Skin::BuildKeyRects), for a picture not yet taken into a skin.
void FindKeyRects(const KeyCodeMap& keys, RECT (&rects)[KeyCount]);
// What a reload made of the saved file: taken, or kept out and why.
enum class ReloadOutcome {
  Reloaded,
  Unreadable,  // not decodable, or too narrow for three panels
  NoDisplay,   // the key map has no display area
  NoKeys,      // the key map has the display area and no key
};
// Loads the file again while the face is shown, for an author editing it: the file
// goes into a new image, and only when it loads and its key map has the display
// area and a key is that image swapped in and the key rectangles, the face
// background and the display font made again. Any other file (half written, or one
// whose key map colours moved) leaves the skin as it was; unlike LoadSkin it shows
// nothing and ends nothing.
ReloadOutcome ReloadSkin(Skin& skin, const Text& path);
// Starts "\Windows\" + the DefaultApp setting; nothing waits for it.
void StartDefaultApp();

// The WM_PAINT handler of the main window: the face as the state says, composed
// from the skin's picture within the paint's region straight into the window.
// The skin keeps the state's separator and memory flag.
void PaintWindow(HWND window, Skin& skin, const FaceState& state);
// The text the face shows for the engine's display: the message text in place of
// an error code, else the prepared text fitted to the skin's display.
Text FaceDisplayText(const CalcEngine& engine, const MessageTexts& messages, const Skin& skin);
// The text shortened until it fits the skin's display in its display font; texts of
// 5 characters or fewer come back whole. What the program's engine fits with.
Text FitToDisplay(const Skin& skin, const Text& text);
// The width in pixels of a text in the skin's display font, as the face draws it.
LONG DisplayTextWidth(const Skin& skin, const Text& text);
// Outlines every key rectangle in its key map colour: how a skin author sees the
// key map over the face. PaintKeyOverlay draws on a copy of the whole screen, at
// the main window's place (the screen's origin without one); PaintKeyOutlines with
// the face's origin at (dx, dy).
void PaintKeyOverlay(HDC dc, const Skin& skin, HWND mainWindow);
void PaintKeyOutlines(HDC dc, const Skin& skin, int dx, int dy);
