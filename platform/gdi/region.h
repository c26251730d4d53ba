// Regions: sets of device pixels kept as y-x banded rectangles.
//
// The rectangles are sorted by top and then left; those of one band share
// top and bottom, never overlap and never touch side by side; equal
// neighbouring bands are merged. Combining works band by band over the
// union of the edges of both operands.
#pragma once

#include <vector>

#include "platform/gdi/gdi_types.h"

namespace korla::gdi {

class KORLA_EXPORT Region {
 public:
  Region() = default;
  explicit Region(const RECT& rect);

  const std::vector<RECT>& rects() const { return rects_; }
  bool empty() const { return rects_.empty(); }
  RECT Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  bool Contains(LONG x, LONG y) const;
  void Offset(LONG dx, LONG dy);
  bool operator==(const Region& other) const;

  // RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF of a and b.
  static Region Combine(const Region& a, const Region& b, int mode);

  // The x-intervals of the band that holds row y, as [left, right) pairs in rects.
  template <class F>
  void ForEachInRow(LONG y, F&& f) const {
    for (const RECT& r : rects_) {
      if (r.top > y) break;
      if (y < r.bottom) f(r.left, r.right);
    }
  }

 private:
  std::vector<RECT> rects_;
};

}  // namespace korla::gdi
