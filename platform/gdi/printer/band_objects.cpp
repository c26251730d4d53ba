#include "platform/gdi/printer/band_objects.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/engine/pixels.h"

namespace korla::gdi::printer {
namespace {

bool Holds(const RECTL& outer, const RECTL& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

ULONG Rgb(COLORREF color) { return static_cast<ULONG>(GetRValue(color)) << 16 | static_cast<ULONG>(GetGValue(color)) << 8 | GetBValue(color); }

FIX Fixed(double pixels, LONG origin) { return static_cast<FIX>(std::lround((pixels - origin) * 16)); }

}  // namespace

std::optional<engine::Clip> BandClip(const Band& band, const std::vector<RECT>& visible, const RECT& bounds) {
  SURFOBJ* surface = band.surface();
  RECTL whole{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  RECTL drawn = band.ToBand(bounds);
  std::vector<RECTL> rects;
  for (const RECT& r : visible) {
    RECTL part = engine::Intersect(engine::Intersect(band.ToBand(r), whole), drawn);
    if (!engine::IsEmpty(part)) rects.push_back(part);
  }
  if (rects.empty()) return std::nullopt;
  if (rects.size() == 1 && Holds(rects.front(), drawn)) {
    engine::Clip trivial;
    trivial.rclBounds = drawn;
    return trivial;
  }
  return engine::Clip::Of(rects);
}

BrushRecord BrushRecord::Of(const Ink& ink, const Brush* brush, const DcState& state) {
  BrushRecord record;
  DWORD raw = 0;
  if (ink.Solid(&raw)) {
    record.color = raw;
    return record;
  }
  record.solid = false;
  record.width = ink.width();
  record.height = ink.height();
  record.origin = ink.origin();
  bool transparent = false;
  for (LONG y = 0; y < ink.height(); ++y)
    for (LONG x = 0; x < ink.width(); ++x) {
      bool opaque = ink.At(record.origin.x + x, record.origin.y + y, &raw);
      record.tile.push_back(raw);
      record.mask.push_back(opaque);
      transparent = transparent || !opaque;
    }
  if (!transparent) record.mask.clear();
  if (!brush) return record;
  if (brush->log.lbStyle == BS_HATCHED) {
    record.hatch = static_cast<ULONG>(std::min<ULONG_PTR>(brush->log.lbHatch, HS_DIAGCROSS));
    record.colors = {Rgb(brush->log.lbColor), Rgb(state.bkColor)};
  } else if (brush->pattern && brush->pattern->bpp() <= 8) {
    // A monochrome bitmap's pattern takes the DC's text and background colours.
    record.pattern = brush->pattern;
    if (brush->monochromeDdbPattern) {
      record.colors = {Rgb(state.textColor), Rgb(state.bkColor)};
    } else {
      for (const RGBQUAD& q : brush->pattern->palette()) record.colors.push_back(Rgb(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)));
    }
  }
  return record;
}

BandBrush::BandBrush(const Band& band, const BrushRecord& record) {
  if (record.solid) {
    brush_ = engine::Brush(record.color);
    return;
  }
  brush_ = engine::Brush::Pattern(record.width, record.height, record.tile);
  brush_.mask = record.mask;
  origin_ = POINTL{record.origin.x - band.origin.x, record.origin.y - band.origin.y};
  brush_.target = band.surface();
  brush_.hatch = record.hatch;
  const engine::Palette* device = engine::PaletteOf(band.state.devInfo().hpalDefault);
  if (device && !record.colors.empty()) {
    xlate_ = engine::Xlate::Between(record.colors, device->colors);
    brush_.xlate = &xlate_;
  }
  if (record.pattern) {
    patternView_ = std::make_unique<SurfaceView>(*record.pattern);
    brush_.pattern = patternView_->get();
    return;
  }
  // What DrvRealizeBrush receives otherwise: a hatch as its 8 x 8 monochrome
  // pattern (0 on the lines), any other brush as its tile of device colour indices.
  bool hatched = record.hatch != 0xFFFFFFFF;
  ULONG format = hatched ? BMF_1BPP : band.state.devInfo().iDitherFormat;
  if (!hatched && format != BMF_1BPP && format != BMF_4BPP && format != BMF_8BPP) format = BMF_24BPP;
  pattern_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{record.width, record.height}, 0, format, BMF_TOPDOWN, nullptr));
  SURFOBJ* pattern = pattern_ ? EngLockSurface(pattern_) : nullptr;
  if (!pattern) return;
  const BYTE* rows = HatchRows(record.hatch);
  for (LONG y = 0; y < record.height; ++y)
    for (LONG x = 0; x < record.width; ++x)
      engine::SetPixel(*pattern, x, y, hatched ? !((rows[y & 7] >> (7 - (x & 7))) & 1) : record.tile[static_cast<std::size_t>(y) * record.width + x]);
  brush_.pattern = pattern;
}

BandBrush::~BandBrush() {
  if (!pattern_) return;
  if (brush_.pattern) EngUnlockSurface(brush_.pattern);
  EngDeleteSurface(pattern_);
}

engine::Path BandPath(const Band& band, const Path& path) {
  engine::Path out;
  const auto& points = path.points;
  auto fix = [&](const PathPoint& p) { return POINTFIX{Fixed(p.p.x, band.origin.x), Fixed(p.p.y, band.origin.y)}; };
  for (std::size_t i = 0; i < points.size(); ++i) {
    BYTE type = points[i].type & ~PT_CLOSEFIGURE;
    if (type == PT_MOVETO) {
      out.MoveTo(fix(points[i]));
    } else if (type == PT_BEZIERTO && i + 2 < points.size()) {
      out.BezierTo(fix(points[i]), fix(points[i + 1]), fix(points[i + 2]));
      i += 2;
    } else {
      out.LineTo(fix(points[i]));
    }
    if (points[i].type & PT_CLOSEFIGURE) out.CloseFigure();
  }
  return out;
}

ULONG FormatOf(const Surface& surface) {
  switch (surface.bpp()) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    default: return BMF_24BPP;
  }
}

SurfaceView::SurfaceView(Surface& surface) {
  handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{surface.width(), surface.height()}, surface.stride(), FormatOf(surface),
                                                    surface.topDown() ? BMF_TOPDOWN : 0, surface.bits()));
  locked_ = handle_ ? EngLockSurface(handle_) : nullptr;
}

SurfaceView::~SurfaceView() {
  if (locked_) EngUnlockSurface(locked_);
  if (handle_) EngDeleteSurface(handle_);
}

}  // namespace korla::gdi::printer
