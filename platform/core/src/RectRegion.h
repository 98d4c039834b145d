// A region held as a few rectangles that never overlap: what a window has to paint
// again, what a device context may draw on, what changed on the screen. A rectangle
// added over one already held is merged with it into their bounding rectangle (and
// that again with any other it then overlaps); beyond MaxParts rectangles the new one
// is merged with the part that grows least by it. So a region covers all that was
// added and never more than its bounding rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/Types.h"

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

inline RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

struct RectRegion {
  static constexpr int MaxParts = 4;
  RECT parts[MaxParts]{};
  int count = 0;

  static RectRegion Of(const RECT& r) {
    RectRegion region;
    region.Add(r);
    return region;
  }

  bool Empty() const { return count == 0; }
  const RECT* begin() const { return parts; }
  const RECT* end() const { return parts + count; }

  RECT Bounds() const {
    if (count == 0) return RECT{0, 0, 0, 0};
    RECT bounds = parts[0];
    for (int i = 1; i < count; ++i) bounds = Union(bounds, parts[i]);
    return bounds;
  }

  void Add(RECT r) {
    if (IsEmpty(r)) return;
    for (int i = 0; i < count;) {
      if (IsEmpty(Intersect(r, parts[i]))) {
        ++i;
        continue;
      }
      r = Union(r, parts[i]);
      RemoveAt(i);
      i = 0;  // the larger rectangle may now overlap a part passed already
    }
    if (count < MaxParts) {
      parts[count++] = r;
      return;
    }
    int nearest = 0;
    int64_t least = INT64_MAX;
    for (int i = 0; i < count; ++i) {
      const int64_t growth = Area(Union(r, parts[i])) - Area(parts[i]);
      if (growth < least) least = growth, nearest = i;
    }
    const RECT merged = Union(r, parts[nearest]);
    RemoveAt(nearest);
    Add(merged);
  }

  // Every part cut to the rectangle; parts left empty are dropped.
  void IntersectWith(const RECT& r) {
    int kept = 0;
    for (int i = 0; i < count; ++i)
      if (RECT cut = Intersect(parts[i], r); !IsEmpty(cut)) parts[kept++] = cut;
    count = kept;
  }

  RectRegion Moved(LONG dx, LONG dy) const {
    RectRegion moved = *this;
    for (int i = 0; i < count; ++i)
      moved.parts[i] =
          RECT{parts[i].left + dx, parts[i].top + dy, parts[i].right + dx, parts[i].bottom + dy};
    return moved;
  }

  bool Contains(LONG x, LONG y) const {
    for (const RECT& p : *this)
      if (x >= p.left && x < p.right && y >= p.top && y < p.bottom) return true;
    return false;
  }

  // NULLREGION, SIMPLEREGION or COMPLEXREGION, as a clip call reports it.
  int Kind() const { return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION; }

 private:
  static int64_t Area(const RECT& r) {
    return int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
  }
  void RemoveAt(int i) {
    std::copy(parts + i + 1, parts + count, parts + i);
    --count;
  }
};
