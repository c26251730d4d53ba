#include "platform/gdi/region.h"

#include <algorithm>
#include <cstdint>

namespace korla::gdi {

namespace {

using Intervals = std::vector<std::pair<LONG, LONG>>;

// The x-intervals of a region over the band [y0, y1), which lies within one of its bands.
Intervals IntervalsOver(const Region& region, LONG y0, LONG y1) {
  Intervals out;
  for (const RECT& r : region.rects())
    if (r.top <= y0 && r.bottom >= y1) out.emplace_back(r.left, r.right);
  return out;
}

bool Apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    default: return a && !b;  // RGN_DIFF
  }
}

bool Inside(const Intervals& intervals, LONG x) {
  for (auto [l, r] : intervals)
    if (x >= l && x < r) return true;
  return false;
}

Intervals CombineIntervals(const Intervals& a, const Intervals& b, int mode) {
  std::vector<LONG> xs;
  for (auto [l, r] : a) xs.insert(xs.end(), {l, r});
  for (auto [l, r] : b) xs.insert(xs.end(), {l, r});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Intervals out;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    if (!Apply(mode, Inside(a, xs[i]), Inside(b, xs[i]))) continue;
    if (!out.empty() && out.back().second == xs[i]) out.back().second = xs[i + 1];
    else out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

}  // namespace

Region::Region(const RECT& rect) {
  if (rect.left < rect.right && rect.top < rect.bottom) rects_.push_back(rect);
}

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int Region::Complexity() const { return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }

bool Region::Contains(LONG x, LONG y) const {
  bool found = false;
  ForEachInRow(y, [&](LONG l, LONG r) { found = found || (x >= l && x < r); });
  return found;
}

void Region::Offset(LONG dx, LONG dy) {
  // Coordinates are kept within +-2^27, as Windows keeps them.
  auto move = [](LONG v, LONG d) { return static_cast<LONG>(std::clamp<int64_t>(int64_t{v} + d, -(1 << 27), 1 << 27)); };
  for (RECT& r : rects_) r = RECT{move(r.left, dx), move(r.top, dy), move(r.right, dx), move(r.bottom, dy)};
}

bool Region::operator==(const Region& other) const {
  if (rects_.size() != other.rects_.size()) return false;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    const RECT &a = rects_[i], &b = other.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  std::vector<LONG> ys;
  for (const RECT& r : a.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  for (const RECT& r : b.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  Intervals previous;
  std::size_t previousStart = 0;
  LONG previousBottom = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG y0 = ys[i], y1 = ys[i + 1];
    Intervals band = CombineIntervals(IntervalsOver(a, y0, y1), IntervalsOver(b, y0, y1), mode);
    if (band.empty()) continue;
    if (band == previous && previousBottom == y0 && previousStart < out.rects_.size()) {
      for (std::size_t k = previousStart; k < out.rects_.size(); ++k) out.rects_[k].bottom = y1;
    } else {
      previousStart = out.rects_.size();
      for (auto [l, r] : band) out.rects_.push_back(RECT{l, y0, r, y1});
      previous = band;
    }
    previousBottom = y1;
  }
  return out;
}

}  // namespace korla::gdi
