// Device contexts, bitmaps, brushes and pens, and the pixel copies between them.
// A 32-bit pixel is 0x00RRGGBB (in memory: blue, green, red, 0), a 24-bit pixel the
// bytes blue, green, red, so converting between the two keeps the byte order.
// Choices made here: a memory context starts with a shared 1x1 stock bitmap, the
// stock white brush and the stock black pen; drawing on the screen context (GetDC
// of no window) goes nowhere; a bottom-up DIB section (positive height) keeps its
// rows bottom first in memory and is addressed through a negative stride.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/core/src/DeviceState.h"
#include "platform/drawing/src/GdiObjects.h"
#include "platform/drawing/src/GdiRegistry.h"
#include "platform/drawing/src/WindowSurface.h"
#include "platform/Gdi.h"

namespace {

// Bitmaps larger than this are refused rather than attempted: 32768 on a side and
// 1 GiB of pixels.
constexpr int MaxBitmapSide = 32768;
constexpr int64_t MaxBitmapBytes = int64_t(1) << 30;

// The registry is allocated once and never destroyed, so objects still alive at
// exit stay reachable (and are not reported as leaks of the process).
struct Registry {
  std::unordered_map<const void*, GdiKind> live;
  std::vector<DcObject*> dcs;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

BitmapObject& DefaultBitmap() {
  static BitmapObject* bitmap = [] {
    auto* b = new BitmapObject;
    b->width = 1;
    b->height = 1;
    b->stride = 4;
    b->storage.Allocate(4);
    b->bits = b->storage.data();
    b->stock = true;
    RegisterGdiObject(b, GdiKind::Bitmap);
    return b;
  }();
  return *bitmap;
}

BrushObject* MakeStockBrush(COLORREF color) {
  auto* brush = new BrushObject;
  brush->color = color;
  brush->stock = true;
  RegisterGdiObject(brush, GdiKind::Brush);
  return brush;
}

// GetStockObject's brushes by index; index 5 is the hollow brush, which paints nothing.
constexpr int HollowBrushIndex = NULL_BRUSH;
BrushObject* StockBrush(int index) {
  static BrushObject* brushes[] = {
      MakeStockBrush(RGB(255, 255, 255)), MakeStockBrush(RGB(192, 192, 192)),
      MakeStockBrush(RGB(128, 128, 128)), MakeStockBrush(RGB(64, 64, 64)),
      MakeStockBrush(RGB(0, 0, 0)),       MakeStockBrush(RGB(0, 0, 0))};
  if (index < 0 || index > HollowBrushIndex) return nullptr;
  return brushes[index];
}

PenObject* StockBlackPen() {
  static PenObject* pen = [] {
    auto* p = new PenObject;
    RegisterGdiObject(p, GdiKind::Pen);
    return p;
  }();
  return pen;
}

bool IsStockPen(const PenObject* pen) { return pen == StockBlackPen(); }

bool IsLiveBrush(HBRUSH brush) { return IsLiveGdiObject(brush, GdiKind::Brush); }
bool IsLiveRegion(HRGN region) { return IsLiveGdiObject(region, GdiKind::Region); }
bool IsLivePen(HPEN pen) { return IsLiveGdiObject(pen, GdiKind::Pen); }

// Only a memory context has a default bitmap; the others draw into the screen
// (nowhere) or into a surface they do not own.
bool IsMemoryDc(const DcObject& dc) { return dc.defaultBitmap != nullptr; }

DcObject* NewDc() {
  auto* dc = new (std::nothrow) DcObject;
  if (!dc) return nullptr;
  dc->brush = StockBrush(WHITE_BRUSH);
  dc->pen = StockBlackPen();
  RegisterGdiObject(dc, GdiKind::Dc);
  TheRegistry().dcs.push_back(dc);
  return dc;
}

WindowSurfaces windowSurfaces{};

// A context of a window tells the window code where it may have drawn.
void NoteDrawn(const DcObject& dc) {
  if (dc.window && dc.target)
    for (const RECT& part : dc.bounds) windowSurfaces.drawn(dc.window, part);
}

void FreeDc(DcObject* dc) {
  NoteDrawn(*dc);
  auto& dcs = TheRegistry().dcs;
  dcs.erase(std::remove(dcs.begin(), dcs.end(), dc), dcs.end());
  UnregisterGdiObject(dc);
  dc->kind = GdiKind::Dead;
  delete dc;
}

uint32_t ScreenPixel(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

inline uint8_t* Row(const BitmapObject& b, int y) { return b.bits + ptrdiff_t(y) * b.stride; }

// The rectangle, moved from context to target coordinates and cut to a part of the
// clip.
RECT ToTarget(const DcObject& dc, const RECT& clip, int64_t left, int64_t top, int64_t right,
              int64_t bottom) {
  RECT r;
  r.left = LONG(std::clamp<int64_t>(left + dc.origin.x, clip.left, clip.right));
  r.right = LONG(std::clamp<int64_t>(right + dc.origin.x, clip.left, clip.right));
  r.top = LONG(std::clamp<int64_t>(top + dc.origin.y, clip.top, clip.bottom));
  r.bottom = LONG(std::clamp<int64_t>(bottom + dc.origin.y, clip.top, clip.bottom));
  return r;
}

void FillPixels(BitmapObject& b, const RECT& r, COLORREF color) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  int width = r.right - r.left;
  if (b.bitsPerPixel == 32) {
    uint32_t value = ScreenPixel(color);
    for (int y = r.top; y < r.bottom; ++y) {
      auto* p = reinterpret_cast<uint32_t*>(Row(b, y)) + r.left;
      std::fill(p, p + width, value);
    }
  } else {
    uint8_t blue = GetBValue(color), green = GetGValue(color), red = GetRValue(color);
    for (int y = r.top; y < r.bottom; ++y) {
      uint8_t* p = Row(b, y) + ptrdiff_t(r.left) * 3;
      for (int x = 0; x < width; ++x, p += 3) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      }
    }
  }
}

// Copies a width x height block between bitmaps of any of the two formats; both
// blocks lie inside their bitmaps and do not overlap.
void CopyPixels(BitmapObject& dst, int dx, int dy, const BitmapObject& src, int sx, int sy,
                int width, int height) {
  const int dstBpp = dst.bitsPerPixel / 8, srcBpp = src.bitsPerPixel / 8;
  for (int j = 0; j < height; ++j) {
    uint8_t* d = Row(dst, dy + j) + ptrdiff_t(dx) * dstBpp;
    const uint8_t* s = Row(src, sy + j) + ptrdiff_t(sx) * srcBpp;
    if (dstBpp == srcBpp) {
      std::memcpy(d, s, size_t(width) * dstBpp);
    } else if (dstBpp == 4) {
      // Four bytes are loaded per pixel (the fourth is the next pixel's blue and is
      // masked off); the row's last pixel is read bytewise so no read passes its end.
      auto* d32 = reinterpret_cast<uint32_t*>(d);
      int i = 0;
      for (; i + 1 < width; ++i, s += 3) {
        uint32_t v;
        std::memcpy(&v, s, 4);
        d32[i] = v & 0x00FFFFFF;
      }
      if (i < width) d32[i] = uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16);
    } else {
      auto* s32 = reinterpret_cast<const uint32_t*>(s);
      for (int i = 0; i < width; ++i, d += 3) {
        uint32_t v = s32[i];
        d[0] = uint8_t(v);
        d[1] = uint8_t(v >> 8);
        d[2] = uint8_t(v >> 16);
      }
    }
  }
}

BitmapObject* NewBitmap(int width, int height, int bitsPerPixel) {
  if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide) return nullptr;
  int64_t stride = bitsPerPixel == 32 ? int64_t(width) * 4 : (int64_t(width) * 3 + 3) / 4 * 4;
  if (stride * height > MaxBitmapBytes) return nullptr;
  auto* b = new (std::nothrow) BitmapObject;
  if (!b) return nullptr;
  if (!b->storage.Allocate(size_t(std::max<int64_t>(1, stride * height)))) {
    delete b;
    return nullptr;
  }
  b->width = width;
  b->height = height;
  b->bitsPerPixel = bitsPerPixel;
  b->stride = int(stride);
  b->bits = b->storage.data();
  RegisterGdiObject(b, GdiKind::Bitmap);
  return b;
}

}  // namespace

// ---- Registry ----

void RegisterGdiObject(const void* object, GdiKind kind) { TheRegistry().live[object] = kind; }

void UnregisterGdiObject(const void* object) { TheRegistry().live.erase(object); }

bool IsLiveGdiObject(const void* object, GdiKind kind) {
  if (!object) return false;
  auto& live = TheRegistry().live;
  auto it = live.find(object);
  return it != live.end() && it->second == kind;
}

bool IsSelectedInAnyDc(const void* object) {
  for (const DcObject* dc : TheRegistry().dcs) {
    if (dc->font == object || dc->brush == object || dc->pen == object) return true;
    if (dc->target == object && IsMemoryDc(*dc)) return true;
  }
  return false;
}

// ---- Shared helpers of the drawing objects ----

RectRegion EffectiveClip(const DcObject& dc) {
  if (!dc.target) return RectRegion();
  RectRegion clip = dc.clip;
  clip.IntersectWith(RECT{0, 0, dc.target->width, dc.target->height});
  return clip;
}

bool IsLiveDc(HDC dc) { return IsLiveGdiObject(dc, GdiKind::Dc); }
bool IsLiveBitmap(HBITMAP bitmap) { return IsLiveGdiObject(bitmap, GdiKind::Bitmap); }

HDC CreateTargetDc(HWND window, BitmapObject* target, POINT origin, const RectRegion& clip) {
  DcObject* dc = NewDc();
  if (!dc) return nullptr;
  dc->window = window;
  dc->target = target;
  dc->origin = origin;
  dc->bounds = dc->clip = clip;
  return dc;
}

void DestroyTargetDc(HDC dc) {
  if (IsLiveDc(dc) && !IsMemoryDc(*dc) && !dc->screen) FreeDc(dc);
}

void NoteWindowDcsDrawn() {
  for (const DcObject* dc : TheRegistry().dcs) NoteDrawn(*dc);
}

void DetachTargetDcs(const BitmapObject* surface) {
  for (DcObject* dc : TheRegistry().dcs)
    if (dc->target == surface) dc->target = nullptr;
}

HBITMAP CreateScreenBitmap(int width, int height) { return NewBitmap(width, height, 32); }

// ---- Device contexts ----

void ConnectWindowSurfaces(const WindowSurfaces& surfaces) { windowSurfaces = surfaces; }

HDC GetDC(HWND window) {
  if (!window) {
    DcObject* dc = NewDc();
    if (dc) dc->screen = true;
    return dc;
  }
  BitmapObject* surface = nullptr;
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};
  if (!windowSurfaces.target || !windowSurfaces.target(window, &surface, &origin, &clip))
    return nullptr;
  return CreateTargetDc(window, surface, origin, RectRegion::Of(clip));
}

int ReleaseDC(HWND window, HDC dc) {
  if (!IsLiveDc(dc) || IsMemoryDc(*dc) || dc->window != window) return 0;
  FreeDc(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc && !IsLiveDc(dc)) return nullptr;
  DcObject* memory = NewDc();
  if (!memory) return nullptr;
  BitmapObject& bitmap = DefaultBitmap();
  memory->defaultBitmap = &bitmap;
  memory->target = &bitmap;
  memory->bounds = memory->clip = RectRegion::Of(RECT{0, 0, bitmap.width, bitmap.height});
  ++bitmap.selectedInto;
  return memory;
}

BOOL DeleteDC(HDC dc) {
  if (!IsLiveDc(dc) || !IsMemoryDc(*dc)) return FALSE;
  if (dc->target) --dc->target->selectedInto;
  FreeDc(dc);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!IsLiveDc(dc)) return 0;
  ScreenShape screen = CurrentScreen();
  switch (index) {
    case HORZRES: return screen.width;
    case VERTRES: return screen.height;
    case LOGPIXELSX:
    case LOGPIXELSY: return screen.dpi;
    default: return 0;
  }
}

// ---- Bitmaps ----

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!IsLiveDc(dc)) return nullptr;
  return NewBitmap(width, height, 32);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD /*offset*/) {
  if (bits) *bits = nullptr;
  if ((dc && !IsLiveDc(dc)) || !info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 24 ||
      h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return nullptr;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  BitmapObject* b = NewBitmap(h.biWidth, height, 24);
  if (!b) return nullptr;
  if (h.biHeight > 0) {
    b->bits = b->storage.data() + ptrdiff_t(height - 1) * b->stride;
    b->stride = -b->stride;
  }
  if (bits) *bits = b->storage.data();
  return b;
}

int GetObjectW(HBITMAP bitmap, int size, void* out) {
  if (!IsLiveBitmap(bitmap)) return 0;
  if (!out) return int(sizeof(BITMAP));
  if (size <= 0) return 0;
  BITMAP record{};
  record.bmType = 0;
  record.bmWidth = bitmap->width;
  record.bmHeight = bitmap->height;
  record.bmWidthBytes = bitmap->stride < 0 ? -bitmap->stride : bitmap->stride;
  record.bmPlanes = 1;
  record.bmBitsPixel = WORD(bitmap->bitsPerPixel);
  // Only a DIB section's bytes are the caller's to read, as on the device.
  record.bmBits = bitmap->bitsPerPixel == 24 ? bitmap->storage.data() : nullptr;
  size_t n = std::min(size_t(size), sizeof(BITMAP));
  std::memcpy(out, &record, n);
  return int(n);
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
  if (!IsLiveDc(dc) || !IsMemoryDc(*dc) || !IsLiveBitmap(bitmap)) return nullptr;
  BitmapObject* previous = dc->target;
  if (previous) --previous->selectedInto;
  dc->target = bitmap;
  dc->bounds = dc->clip = RectRegion::Of(RECT{0, 0, bitmap->width, bitmap->height});
  ++bitmap->selectedInto;
  return previous;
}

BOOL DeleteObject(HBITMAP bitmap) {
  if (!IsLiveBitmap(bitmap)) return FALSE;
  if (bitmap->stock) return TRUE;
  if (bitmap->selectedInto > 0) return FALSE;
  DetachTargetDcs(bitmap);
  UnregisterGdiObject(bitmap);
  bitmap->kind = GdiKind::Dead;
  delete bitmap;
  return TRUE;
}

// ---- Copies and pixels ----

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xs, int ys, DWORD rop) {
  if (!IsLiveDc(dest) || !IsLiveDc(source) || rop != SRCCOPY) return FALSE;
  if (width < 0 || height < 0) return FALSE;
  if (!source->target) return FALSE;
  if (!dest->target) return TRUE;
  BitmapObject& dst = *dest->target;
  const BitmapObject* src = source->target;
  // A source's clip of several parts counts as their bounding rectangle.
  const RECT sclip = EffectiveClip(*source).Bounds();
  int64_t dx0 = int64_t(x) + dest->origin.x, dy0 = int64_t(y) + dest->origin.y;
  int64_t sx0 = int64_t(xs) + source->origin.x, sy0 = int64_t(ys) + source->origin.y;
  BitmapObject block;
  if (&dst == src) {
    // Copying within one bitmap goes through a copy of the source block, so that no
    // part of the destination is read after it was written.
    const RECT s = ToTarget(*source, sclip, xs, ys, int64_t(xs) + width, int64_t(ys) + height);
    if (IsEmpty(s)) return TRUE;
    block.width = s.right - s.left;
    block.height = s.bottom - s.top;
    block.bitsPerPixel = src->bitsPerPixel;
    block.stride = block.width * (src->bitsPerPixel / 8);
    if (!block.storage.Allocate(size_t(block.stride) * block.height)) return FALSE;
    block.bits = block.storage.data();
    CopyPixels(block, 0, 0, *src, s.left, s.top, block.width, block.height);
    src = &block;
    sx0 -= s.left;
    sy0 -= s.top;
  }
  const RECT from{0, 0, src->width, src->height};
  const RECT sourceClip = src == &block ? from : sclip;
  // For each part of the destination's clip, the offsets (i, j) of the block that land
  // inside it and come from inside the source's clip; everything is computed in 64 bits
  // so that huge arguments cannot wrap.
  for (const RECT& dclip : EffectiveClip(*dest)) {
    int64_t i0 = std::max({int64_t(0), dclip.left - dx0, sourceClip.left - sx0});
    int64_t i1 = std::min({int64_t(width), dclip.right - dx0, sourceClip.right - sx0});
    int64_t j0 = std::max({int64_t(0), dclip.top - dy0, sourceClip.top - sy0});
    int64_t j1 = std::min({int64_t(height), dclip.bottom - dy0, sourceClip.bottom - sy0});
    if (i0 >= i1 || j0 >= j1) continue;
    CopyPixels(dst, int(dx0 + i0), int(dy0 + j0), *src, int(sx0 + i0), int(sy0 + j0), int(i1 - i0),
               int(j1 - j0));
  }
  return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!IsLiveDc(dc) || !dc->target) return CLR_INVALID;
  int64_t tx = int64_t(x) + dc->origin.x, ty = int64_t(y) + dc->origin.y;
  if (tx < INT32_MIN || tx > INT32_MAX || ty < INT32_MIN || ty > INT32_MAX ||
      !EffectiveClip(*dc).Contains(LONG(tx), LONG(ty)))
    return CLR_INVALID;
  const BitmapObject& b = *dc->target;
  const uint8_t* p = Row(b, int(ty)) + tx * (b.bitsPerPixel / 8);
  return RGB(p[2], p[1], p[0]);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!IsLiveDc(dc)) return 0;
  const RECT bounds = dc->clip.Bounds();
  dc->clip.IntersectWith(ToTarget(*dc, bounds, left, top, right, bottom));
  return dc->clip.Kind();
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (!IsLiveDc(dc) || (region && !IsLiveRegion(region))) return 0;
  dc->clip = dc->bounds;
  if (region) {
    // The region is in the context's device units, which start at its origin.
    RectRegion clip;
    for (const RECT& part : region->region.Moved(dc->origin.x, dc->origin.y))
      for (const RECT& bound : dc->bounds) clip.Add(Intersect(part, bound));
    dc->clip = clip;
  }
  return dc->clip.Kind();
}

BOOL RectVisible(HDC dc, const RECT* rect) {
  if (!IsLiveDc(dc) || !rect) return FALSE;
  for (const RECT& clip : EffectiveClip(*dc))
    if (!IsEmpty(ToTarget(*dc, clip, rect->left, rect->top, rect->right, rect->bottom)))
      return TRUE;
  return FALSE;
}

// ---- Regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* region = new (std::nothrow) RegionObject;
  if (!region) return nullptr;
  region->region = RectRegion::Of(RECT{std::min(left, right), std::min(top, bottom),
                                       std::max(left, right), std::max(top, bottom)});
  RegisterGdiObject(region, GdiKind::Region);
  return region;
}

BOOL DeleteObject(HRGN region) {
  if (!IsLiveRegion(region)) return FALSE;
  UnregisterGdiObject(region);
  region->kind = GdiKind::Dead;
  delete region;
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!IsLiveDc(dc)) return CLR_INVALID;
  COLORREF previous = dc->textColor;
  dc->textColor = color & 0x00FFFFFF;
  return previous;
}

int SetBkMode(HDC dc, int mode) {
  if (!IsLiveDc(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

// ---- Brushes and pens ----

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new (std::nothrow) BrushObject;
  if (!brush) return nullptr;
  brush->color = color & 0x00FFFFFF;
  RegisterGdiObject(brush, GdiKind::Brush);
  return brush;
}

HBRUSH GetStockObject(int brush) { return StockBrush(brush); }

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
  if (!IsLiveDc(dc) || !IsLiveBrush(brush)) return nullptr;
  HBRUSH previous = dc->brush ? dc->brush : StockBrush(WHITE_BRUSH);
  dc->brush = brush;
  return previous;
}

BOOL DeleteObject(HBRUSH brush) {
  if (!IsLiveBrush(brush)) return FALSE;
  if (brush->stock) return TRUE;
  if (IsSelectedInAnyDc(brush)) return FALSE;
  UnregisterGdiObject(brush);
  delete brush;
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!IsLiveDc(dc) || !rect || !IsLiveBrush(brush)) return 0;
  if (!dc->target || brush == StockBrush(HollowBrushIndex)) return 1;
  for (const RECT& clip : EffectiveClip(*dc))
    FillPixels(*dc->target, ToTarget(*dc, clip, rect->left, rect->top, rect->right, rect->bottom),
               brush->color);
  return 1;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID) return nullptr;
  auto* pen = new (std::nothrow) PenObject;
  if (!pen) return nullptr;
  pen->color = color & 0x00FFFFFF;
  pen->width = std::clamp(width, 1, MaxBitmapSide);
  RegisterGdiObject(pen, GdiKind::Pen);
  return pen;
}

HPEN SelectObject(HDC dc, HPEN pen) {
  if (!IsLiveDc(dc) || !IsLivePen(pen)) return nullptr;
  HPEN previous = dc->pen ? dc->pen : StockBlackPen();
  dc->pen = pen;
  return previous;
}

BOOL DeleteObject(HPEN pen) {
  if (!IsLivePen(pen)) return FALSE;
  if (IsStockPen(pen)) return TRUE;
  if (IsSelectedInAnyDc(pen)) return FALSE;
  UnregisterGdiObject(pen);
  delete pen;
  return TRUE;
}

// The outline lies inside the rectangle (right and bottom excluded) in the pen's
// width; the inside is filled with the selected brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!IsLiveDc(dc)) return FALSE;
  if (!dc->target) return TRUE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const PenObject& pen = dc->pen ? *dc->pen : *StockBlackPen();
  const BrushObject* brush = dc->brush ? dc->brush : StockBrush(WHITE_BRUSH);
  int64_t l = left, t = top, r = right, b = bottom, w = pen.width;
  BitmapObject& target = *dc->target;
  for (const RECT& clip : EffectiveClip(*dc)) {
    if (brush != StockBrush(HollowBrushIndex))
      FillPixels(target, ToTarget(*dc, clip, l + w, t + w, r - w, b - w), brush->color);
    FillPixels(target, ToTarget(*dc, clip, l, t, r, std::min(t + w, b)), pen.color);
    FillPixels(target, ToTarget(*dc, clip, l, std::max(b - w, t), r, b), pen.color);
    FillPixels(target, ToTarget(*dc, clip, l, t, std::min(l + w, r), b), pen.color);
    FillPixels(target, ToTarget(*dc, clip, std::max(r - w, l), t, r, b), pen.color);
  }
  return TRUE;
}
