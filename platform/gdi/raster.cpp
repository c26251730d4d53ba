#include "platform/gdi/raster.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include FT_OUTLINE_H
#include FT_STROKER_H

namespace korla::gdi {

FreeType& TheFreeType() {
  static FreeType* ft = [] {
    auto* f = new FreeType;  // lives to the end of the process
    if (FT_Init_FreeType(&f->library) != 0) std::abort();
    return f;
  }();
  return *ft;
}

namespace {

FT_Pos To26Dot6(double v) { return static_cast<FT_Pos>(std::lround(v * 64)); }

// An FT_Outline built from a path, owning its arrays.
struct OutlineBuilder {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;

  void Point(PointD p, char tag) {
    points.push_back(FT_Vector{To26Dot6(p.x), To26Dot6(p.y)});
    tags.push_back(tag);
  }
  void EndContour() {
    if (!points.empty() && (contours.empty() || contours.back() != static_cast<short>(points.size() - 1)))
      contours.push_back(static_cast<short>(points.size() - 1));
  }
  bool Build(const Path& path) {
    for (std::size_t i = 0; i < path.points.size(); ++i) {
      const PathPoint& p = path.points[i];
      BYTE kind = p.type & ~PT_CLOSEFIGURE;
      if (kind == PT_MOVETO) EndContour();
      if (kind == PT_BEZIERTO && i + 2 < path.points.size()) {
        Point(p.p, FT_CURVE_TAG_CUBIC);
        Point(path.points[i + 1].p, FT_CURVE_TAG_CUBIC);
        Point(path.points[i + 2].p, FT_CURVE_TAG_ON);
        i += 2;
      } else {
        Point(p.p, FT_CURVE_TAG_ON);
      }
    }
    EndContour();
    return points.size() < static_cast<std::size_t>(std::numeric_limits<short>::max());
  }
  FT_Outline Outline(bool evenOdd) {
    FT_Outline o{};
    o.n_points = static_cast<short>(points.size());
    o.n_contours = static_cast<short>(contours.size());
    o.points = points.data();
    o.tags = tags.data();
    o.contours = contours.data();
    o.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
    return o;
  }
};

struct SpanContext {
  const SpanSink* sink;
};

void OnSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* context = static_cast<SpanContext*>(user);
  LONG runStart = 0, runEnd = -1;
  for (int i = 0; i < count; ++i) {
    if (spans[i].coverage < 128) continue;  // aliased: a pixel is in when its centre is
    LONG x0 = spans[i].x, x1 = spans[i].x + spans[i].len;
    if (x0 == runEnd) {
      runEnd = x1;
      continue;
    }
    if (runEnd > runStart) (*context->sink)(y, runStart, runEnd);
    runStart = x0;
    runEnd = x1;
  }
  if (runEnd > runStart) (*context->sink)(y, runStart, runEnd);
}

bool Render(FT_Outline* outline, const RECT& bounds, const SpanSink& sink) {
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return true;
  SpanContext context{&sink};
  FT_Raster_Params params{};
  params.source = outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = OnSpans;
  params.user = &context;
  params.clip_box = FT_BBox{bounds.left, bounds.top, bounds.right, bounds.bottom};
  FreeType& ft = TheFreeType();
  std::lock_guard lock(ft.mutex);
  return FT_Outline_Render(ft.library, outline, &params) == 0;
}

}  // namespace

bool FillSpans(const Path& path, bool winding, const RECT& bounds, const SpanSink& sink) {
  OutlineBuilder builder;
  if (!builder.Build(path)) return false;
  if (builder.points.empty()) return true;
  FT_Outline outline = builder.Outline(!winding);
  return Render(&outline, bounds, sink);
}

bool StrokeSpans(const Path& path, double width, DWORD penStyle, const RECT& bounds, const SpanSink& sink) {
  FreeType& ft = TheFreeType();
  std::lock_guard lock(ft.mutex);
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(ft.library, &stroker) != 0) return false;
  FT_Stroker_LineCap cap = (penStyle & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT     ? FT_STROKER_LINECAP_BUTT
                           : (penStyle & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE ? FT_STROKER_LINECAP_SQUARE
                                                                             : FT_STROKER_LINECAP_ROUND;
  FT_Stroker_LineJoin join = (penStyle & PS_JOIN_MASK) == PS_JOIN_BEVEL   ? FT_STROKER_LINEJOIN_BEVEL
                             : (penStyle & PS_JOIN_MASK) == PS_JOIN_MITER ? FT_STROKER_LINEJOIN_MITER_FIXED
                                                                          : FT_STROKER_LINEJOIN_ROUND;
  FT_Stroker_Set(stroker, To26Dot6(width / 2), cap, join, 10 << 16);

  auto vec = [](PointD p) { return FT_Vector{To26Dot6(p.x + 0.5), To26Dot6(p.y + 0.5)}; };
  bool ok = true;
  std::size_t i = 0;
  const auto& pts = path.points;
  while (ok && i < pts.size()) {
    // One figure: from its move to the next move.
    std::size_t end = i + 1;
    while (end < pts.size() && (pts[end].type & ~PT_CLOSEFIGURE) != PT_MOVETO) ++end;
    bool closed = (pts[end - 1].type & PT_CLOSEFIGURE) != 0;
    FT_Vector start = vec(pts[i].p);
    ok = FT_Stroker_BeginSubPath(stroker, &start, closed ? 0 : 1) == 0;
    for (std::size_t k = i + 1; ok && k < end; ++k) {
      if ((pts[k].type & ~PT_CLOSEFIGURE) == PT_BEZIERTO && k + 2 < end) {
        FT_Vector c1 = vec(pts[k].p), c2 = vec(pts[k + 1].p), to = vec(pts[k + 2].p);
        ok = FT_Stroker_CubicTo(stroker, &c1, &c2, &to) == 0;
        k += 2;
      } else {
        FT_Vector to = vec(pts[k].p);
        ok = FT_Stroker_LineTo(stroker, &to) == 0;
      }
    }
    if (ok) ok = FT_Stroker_EndSubPath(stroker) == 0;
    i = end;
  }
  FT_UInt pointCount = 0, contourCount = 0;
  FT_Outline outline{};
  if (ok) ok = FT_Stroker_GetCounts(stroker, &pointCount, &contourCount) == 0 && pointCount < 32767;
  if (ok && pointCount > 0) {
    ok = FT_Outline_New(ft.library, pointCount, contourCount, &outline) == 0;
    if (ok) {
      outline.n_points = 0;
      outline.n_contours = 0;
      FT_Stroker_Export(stroker, &outline);
      ok = Render(&outline, bounds, sink);
      FT_Outline_Done(ft.library, &outline);
    }
  }
  FT_Stroker_Done(stroker);
  return ok;
}

std::vector<DWORD> CosmeticStyle(DWORD penStyle) {
  switch (penStyle & PS_STYLE_MASK) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    default: return {};
  }
}

namespace {

// The coordinate at step i of n along a run of delta, rounded to the nearest
// pixel, with halves going away from the figure's centre.
LONG StepCoordinate(LONG origin, LONG i, LONG n, LONG delta, double centre) {
  int64_t num = static_cast<int64_t>(i) * delta;
  int64_t base = num >= 0 ? num / n : -((-num + n - 1) / n);
  int64_t rest = num - base * n;  // 0 <= rest < n
  if (2 * rest > n) ++base;
  else if (2 * rest == n && std::abs(origin + base + 1 - centre) >= std::abs(origin + base - centre)) ++base;
  return origin + static_cast<LONG>(base);
}

}  // namespace

void CosmeticLine(POINT from, POINT to, PointD centre, const std::vector<DWORD>& style, DWORD* stylePosition,
                  const std::function<void(LONG x, LONG y, bool on)>& plot) {
  DWORD period = 0;
  for (DWORD run : style) period += run;
  auto on = [&] {
    if (period == 0) return true;
    DWORD p = *stylePosition % period;
    for (std::size_t k = 0; k < style.size(); ++k) {
      if (p < style[k]) return k % 2 == 0;
      p -= style[k];
    }
    return true;
  };
  LONG dx = to.x - from.x, dy = to.y - from.y;
  LONG n = std::max(std::abs(dx), std::abs(dy));
  bool xMajor = std::abs(dx) >= std::abs(dy);
  for (LONG i = 0; i < n; ++i) {
    LONG x = xMajor ? from.x + (dx > 0 ? i : -i) : StepCoordinate(from.x, i, n, dx, centre.x);
    LONG y = xMajor ? StepCoordinate(from.y, i, n, dy, centre.y) : from.y + (dy > 0 ? i : -i);
    plot(x, y, on());
    ++*stylePosition;
  }
}

}  // namespace korla::gdi
