// The runtime's drawing objects behind the handles of Gdi.h. Shared by the drawing
// code and the window code: a window paints into its own surface (a 32-bit bitmap
// owned by the window) through a device context whose origin and clip the window
// code sets; the screen is composed from the surfaces.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/core/src/RectRegion.h"
#include "platform/Types.h"

// Every object starts with its kind, so a handle of the wrong kind is refused.
enum class GdiKind : uint32_t {
  Dc = 0x44430001,
  Bitmap,
  Font,
  Brush,
  Pen,
  Region,
  Dead = 0xDEADDEAD
};

// Zeroed pixel memory. It comes from calloc, which maps fresh pages for a large
// block without writing them: the parts of a big surface that are never drawn
// (a window far larger than its face) cost no resident memory.
class PixelStorage {
 public:
  // Replaces the memory with that many zeroed bytes; false (and empty) when short.
  bool Allocate(size_t bytes) {
    bytes_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    return bytes_ != nullptr;
  }
  uint8_t* data() const { return bytes_.get(); }
  bool empty() const { return !bytes_; }
  void swap(PixelStorage& other) noexcept { bytes_.swap(other.bytes_); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> bytes_;
};

struct BitmapObject {
  GdiKind kind = GdiKind::Bitmap;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;    // 32: screen format 0x00RRGGBB; 24: DIB section, bytes B, G, R
  int stride = 0;           // bytes from a row to the next, top first (negative for a
                            // bottom-up DIB section, whose top row is the last one stored)
  uint8_t* bits = nullptr;  // points into storage
  PixelStorage storage;
  int selectedInto = 0;  // how many device contexts hold it (0 before DeleteObject may free)
  bool stock = false;
};

struct FontObject;  // defined by the font code; holds the LOGFONT and the cached face

struct BrushObject {
  GdiKind kind = GdiKind::Brush;
  COLORREF color = 0;
  bool stock = false;
};

struct PenObject {
  GdiKind kind = GdiKind::Pen;
  COLORREF color = 0;
  int width = 1;
};

struct RegionObject {
  GdiKind kind = GdiKind::Region;
  RectRegion region;
};

struct DcObject {
  GdiKind kind = GdiKind::Dc;
  HWND window = nullptr;            // the window of GetDC/BeginPaint; null for memory and screen
  bool screen = false;              // GetDC(null): measures and creates, draws nowhere
  BitmapObject* target = nullptr;   // the selected bitmap, or the window's surface
  POINT origin{0, 0};               // device-context (0, 0) in target pixels
  RectRegion bounds;                // in target pixels: all it may draw on (SelectClipRgn)
  RectRegion clip;                  // in target pixels, right and bottom exclusive; in bounds
  HBITMAP defaultBitmap = nullptr;  // the 1x1 bitmap a new memory context holds
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  COLORREF textColor = 0;  // black
  int bkMode = 2;          // OPAQUE
  COLORREF bkColor = 0xFFFFFF;
};

// The clip a drawing call uses: the context's clip, intersected with its target.
RectRegion EffectiveClip(const DcObject& dc);
// Checks a handle's kind (null and wrong kinds give false).
bool IsLiveDc(HDC dc);
bool IsLiveBitmap(HBITMAP bitmap);

// A device context drawing into a bitmap it does not own (a window's surface):
// GetDC(window) and BeginPaint make one, ReleaseDC and EndPaint free it.
// What such a context may draw on is noted as drawn when it is freed, and at each
// present for every one still held (NoteWindowDcsDrawn).
HDC CreateTargetDc(HWND window, BitmapObject* target, POINT origin, const RectRegion& clip);
void DestroyTargetDc(HDC dc);
void NoteWindowDcsDrawn();
// Called before a surface goes away (a window destroyed while a GetDC of it is not
// yet released): the contexts that still draw into it draw nowhere from then on.
void DetachTargetDcs(const BitmapObject* surface);
// A new 32-bit screen-format bitmap filled with black (also used for window surfaces).
HBITMAP CreateScreenBitmap(int width, int height);
