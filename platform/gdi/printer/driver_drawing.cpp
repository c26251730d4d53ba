#include "platform/gdi/printer/driver_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gdi/rop.h"

namespace korla::gdi::printer {
namespace {


bool Integral(const PointD& p) { return p.x == std::floor(p.x) && p.y == std::floor(p.y); }

// The pixels a path's points reach, widened by a margin.
RECT PathBounds(const Path& path, double margin) {
  double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
  for (const PathPoint& point : path.points) {
    left = std::min(left, point.p.x);
    top = std::min(top, point.p.y);
    right = std::max(right, point.p.x);
    bottom = std::max(bottom, point.p.y);
  }
  if (path.points.empty()) return RECT{0, 0, 0, 0};
  return RECT{static_cast<LONG>(std::floor(left - margin)), static_cast<LONG>(std::floor(top - margin)),
              static_cast<LONG>(std::ceil(right + margin)) + 1, static_cast<LONG>(std::ceil(bottom + margin)) + 1};
}

// Whether a path is one closed axis-aligned rectangle on whole pixels; it
// then fills the pixels of *box (right and bottom edges excluded).
bool AxisRectangle(const Path& shape, RECT* box) {
  const auto& p = shape.points;
  if (p.size() != 4 || p[0].type != PT_MOVETO || p[1].type != PT_LINETO || p[2].type != PT_LINETO || p[3].type != (PT_LINETO | PT_CLOSEFIGURE))
    return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const PointD &a = p[i].p, &b = p[(i + 1) % 4].p;
    if (!Integral(a) || (a.x != b.x && a.y != b.y)) return false;
  }
  RECT bounds = PathBounds(shape, 0);
  *box = RECT{bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1};
  return true;
}

// A single open segment between whole pixels, as DrvLineTo takes it.
bool Segment(const Path& shape, POINT* from, POINT* to) {
  const auto& p = shape.points;
  if (p.size() != 2 || p[0].type != PT_MOVETO || p[1].type != PT_LINETO || !Integral(p[0].p) || !Integral(p[1].p)) return false;
  *from = POINT{static_cast<LONG>(p[0].p.x), static_cast<LONG>(p[0].p.y)};
  *to = POINT{static_cast<LONG>(p[1].p.x), static_cast<LONG>(p[1].p.y)};
  return true;
}

// The line attributes of a stroke; `style` holds the runs they point to.
LINEATTRS AttributesOf(const LineStyle& line, std::vector<FLOAT_LONG>& style) {
  LINEATTRS attrs{};
  if (line.geometric) {
    attrs.fl = LA_GEOMETRIC;
    DWORD join = line.penStyle & PS_JOIN_MASK, cap = line.penStyle & PS_ENDCAP_MASK;
    attrs.iJoin = join == PS_JOIN_BEVEL ? JOIN_BEVEL : join == PS_JOIN_MITER ? JOIN_MITER : JOIN_ROUND;
    attrs.iEndCap = cap == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE : cap == PS_ENDCAP_FLAT ? ENDCAP_BUTT : ENDCAP_ROUND;
    attrs.elWidth.e = static_cast<FLOATL>(line.width);
    attrs.eMiterLimit = 10;
    return attrs;
  }
  attrs.elWidth.l = 1;
  for (DWORD run : line.runs) style.push_back(FLOAT_LONG{.l = static_cast<LONG>(run)});
  if (!style.empty()) {
    attrs.fl = LA_STYLED;
    attrs.cstyle = static_cast<ULONG>(style.size());
    attrs.pstyle = style.data();
  }
  return attrs;
}

// A glyph's rows packed to whole bytes, as GLYPHBITS holds them.
std::vector<BYTE> PackedRows(const GlyphImage& g) {
  std::size_t bytes = static_cast<std::size_t>(g.width + 7) / 8;
  std::vector<BYTE> rows;
  for (LONG r = 0; r < g.rows; ++r) {
    const BYTE* row = g.bits.data() + static_cast<std::size_t>(r) * g.pitch;
    rows.insert(rows.end(), row, row + bytes);
  }
  return rows;
}

// Whether two surfaces hold their pixels alike: bits a pixel and the colours of the palette.
bool SameFormat(const Surface& a, const Surface& b) {
  auto sameColor = [](const RGBQUAD& x, const RGBQUAD& y) { return x.rgbRed == y.rgbRed && x.rgbGreen == y.rgbGreen && x.rgbBlue == y.rgbBlue; };
  return a.bpp() == b.bpp() && std::ranges::equal(a.palette(), b.palette(), sameColor);
}

}  // namespace

std::shared_ptr<Surface> DriverDrawing::Scratch(LONG width, LONG height, const Surface& page, Surface::Pixels pixels) {
  if (spare_ && spare_.use_count() == 1 && spare_->width() == width && spare_->height() == height && SameFormat(*spare_, page)) {
    if (pixels == Surface::Pixels::Zeroed) std::memset(spare_->bits(), 0, spare_->size());
    return spare_;
  }
  spare_ = Surface::Make(width, height, page.bpp(), true, page.palette(), pixels);
  return spare_;
}

void DriverDrawing::Play(const Band& band) const {
  for (const Call& call : calls_) call(band);
}

void DriverDrawing::Add(Call call) {
  if (now_)
    call(Band{*now_});
  else
    calls_.push_back(std::move(call));
}

void DriverDrawing::FillPath(DeviceContext& dc, const Path& shape, bool winding, const Ink& ink, const Brush* brush, int rop2) {
  RECT box;
  if (AxisRectangle(shape, &box)) {
    FillRects(dc, {box}, ink, brush, Rop2AsRop3(rop2));
    return;
  }
  std::vector<RECT> visible = dc.Visible().rects();
  BrushRecord paint = BrushRecord::Of(ink, brush, dc.state);
  RECT bounds = PathBounds(shape, 0);
  FLONG mode = winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  Add([=](const Band& band) {
    auto clip = BandClip(band, visible, bounds);
    if (!clip) return;
    engine::Path path = BandPath(band, shape);
    BandBrush fill(band, paint);
    if (auto hook = band.Hook<PFN_DrvFillPath>(INDEX_DrvFillPath, HOOK_FILLPATH))
      hook(band.surface(), &path, &*clip, fill.get(), fill.origin(), paint.Mix(rop2), mode);
    else
      EngFillPath(band.surface(), &path, &*clip, fill.get(), fill.origin(), paint.Mix(rop2), mode);
  });
}

void DriverDrawing::StrokePath(DeviceContext& dc, const Path& shape, const LineStyle& line, const Ink& ink, int rop2) {
  if (shape.points.empty()) return;
  std::vector<RECT> visible = dc.Visible().rects();
  BrushRecord paint = BrushRecord::Of(ink, nullptr, dc.state);
  // Wide lines reach past their points by half their width, mitred joins further.
  RECT bounds = PathBounds(shape, line.geometric ? line.width * 5 + 1 : 1);
  Add([=](const Band& band) {
    auto clip = BandClip(band, visible, bounds);
    if (!clip) return;
    BandBrush pen(band, paint);
    POINT from, to;
    auto lineTo = band.Hook<PFN_DrvLineTo>(INDEX_DrvLineTo, HOOK_LINETO);
    if (lineTo && !line.geometric && line.runs.empty() && Segment(shape, &from, &to)) {
      RECTL box = band.ToBand(bounds);
      lineTo(band.surface(), &*clip, pen.get(), from.x - band.origin.x, from.y - band.origin.y, to.x - band.origin.x, to.y - band.origin.y, &box,
             paint.Mix(rop2));
      return;
    }
    engine::Path path = BandPath(band, shape);
    std::vector<FLOAT_LONG> style;
    LINEATTRS attrs = AttributesOf(line, style);
    if (auto hook = band.Hook<PFN_DrvStrokePath>(INDEX_DrvStrokePath, HOOK_STROKEPATH))
      hook(band.surface(), &path, &*clip, nullptr, pen.get(), pen.origin(), &attrs, paint.Mix(rop2));
    else
      EngStrokePath(band.surface(), &path, &*clip, nullptr, pen.get(), pen.origin(), &attrs, paint.Mix(rop2));
  });
}

void DriverDrawing::FillRects(DeviceContext& dc, const std::vector<RECT>& rects, const Ink& ink, const Brush* brush, BYTE rop3) {
  bool pattern = UsesPattern(rop3);
  if (pattern && ink.empty()) return;  // a null brush lays nothing
  std::vector<RECT> visible = dc.Visible().rects();
  BrushRecord paint = pattern ? BrushRecord::Of(ink, brush, dc.state) : BrushRecord{};
  for (const RECT& rect : rects) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) continue;
    Add([=](const Band& band) {
      auto clip = BandClip(band, visible, rect);
      if (!clip) return;
      RECTL target = band.ToBand(rect);
      std::optional<BandBrush> fill;
      if (pattern) fill.emplace(band, paint);
      BRUSHOBJ* pbo = fill ? fill->get() : nullptr;
      POINTL* origin = fill ? fill->origin() : nullptr;
      if (auto hook = band.Hook<PFN_DrvBitBlt>(INDEX_DrvBitBlt, HOOK_BITBLT))
        hook(band.surface(), nullptr, nullptr, &*clip, nullptr, &target, nullptr, nullptr, pbo, origin, paint.Rop4(rop3));
      else
        EngBitBlt(band.surface(), nullptr, nullptr, &*clip, nullptr, &target, nullptr, nullptr, pbo, origin, paint.Rop4(rop3));
    });
  }
}

bool DriverDrawing::Transfer(DeviceContext& dc, BlitRect d, const BlitSource& source, BlitRect sr, DWORD rop) {
  auto rop3 = static_cast<BYTE>(rop);
  LONG dw = std::abs(d.width), dh = std::abs(d.height), sw = std::abs(sr.width), sh = std::abs(sr.height);
  RECT bounds{d.width < 0 ? d.x + d.width : d.x, d.height < 0 ? d.y + d.height : d.y, 0, 0};
  bounds.right = bounds.left + dw;
  bounds.bottom = bounds.top + dh;
  // The source in the page's format, mirrored as the transfer mirrors it: the
  // driver stretches a plain copy itself; other operations get the source
  // stretched by GDI's rules.
  bool stretched = dw != sw || dh != sh;
  bool driverStretch = stretched && rop3 == 0xCC;
  LONG w = stretched && !driverStretch ? dw : sw, h = stretched && !driverStretch ? dh : sh;
  const Surface& page = dc.surface();
  bool mirrorX = (d.width < 0) != (sr.width < 0), mirrorY = (d.height < 0) != (sr.height < 0);
  BlitRect sourceRect{sr.width < 0 ? sr.x + sr.width : sr.x, sr.height < 0 ? sr.y + sr.height : sr.y, sw, sh};
  // A source rectangle inside the source writes every pixel of the copy; else the pixels outside stay black.
  const Surface& from = *source.surface;
  bool whole = sourceRect.x >= 0 && sourceRect.y >= 0 && sourceRect.x + sw <= from.width() && sourceRect.y + sh <= from.height();

  std::vector<RECT> visible = dc.Visible().rects();
  bool pattern = UsesPattern(rop3);
  BrushRecord paint = pattern ? BrushRecord::Of(Ink::OfBrush(dc, *dc.state.brush), dc.state.brush.get(), dc.state) : BrushRecord{};
  auto mode = static_cast<ULONG>(dc.state.stretchMode);
  // Transfers `w` x `h` pixels of `pixels` from `origin` on.
  auto play = [=](const Band& band, Surface& pixels, POINTL origin) {
    auto clip = BandClip(band, visible, bounds);
    if (!clip) return;
    SurfaceView view(pixels);
    if (!view.get()) return;
    RECTL target = band.ToBand(bounds);
    if (driverStretch) {
      RECTL fromRect{origin.x, origin.y, origin.x + w, origin.y + h};
      POINTL halftoneOrigin{0, 0};
      if (auto hook = band.Hook<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt, HOOK_STRETCHBLT))
        hook(band.surface(), view.get(), nullptr, &*clip, nullptr, nullptr, &halftoneOrigin, &target, &fromRect, nullptr, mode);
      else
        EngStretchBlt(band.surface(), view.get(), nullptr, &*clip, nullptr, nullptr, &halftoneOrigin, &target, &fromRect, nullptr, mode);
      return;
    }
    std::optional<BandBrush> fill;
    if (pattern) fill.emplace(band, paint);
    BRUSHOBJ* pbo = fill ? fill->get() : nullptr;
    POINTL* brushOrigin = fill ? fill->origin() : nullptr;
    if (auto hook = band.Hook<PFN_DrvBitBlt>(INDEX_DrvBitBlt, HOOK_BITBLT))
      hook(band.surface(), view.get(), nullptr, &*clip, nullptr, &target, &origin, nullptr, pbo, brushOrigin, paint.Rop4(rop3));
    else if (auto copy = rop3 == 0xCC ? band.Hook<PFN_DrvCopyBits>(INDEX_DrvCopyBits, HOOK_COPYBITS) : nullptr)
      copy(band.surface(), view.get(), &*clip, nullptr, &target, &origin);
    else
      EngBitBlt(band.surface(), view.get(), nullptr, &*clip, nullptr, &target, &origin, nullptr, pbo, brushOrigin, paint.Rop4(rop3));
  };

  // Drawn at once, a plain copy from a source already in the page's format
  // is read where it lies (the driver only reads it, during the call).
  if (now_ && rop3 == 0xCC && !stretched && !mirrorX && !mirrorY && whole && SameFormat(from, page)) {
    play(Band{*now_}, const_cast<Surface&>(from), POINTL{sourceRect.x, sourceRect.y});
    return true;
  }
  std::shared_ptr<Surface> converted = Scratch(w, h, page, whole ? Surface::Pixels::Unset : Surface::Pixels::Zeroed);
  if (!converted) return false;
  DeviceContext scratch(converted);
  scratch.state.textColor = dc.state.textColor;
  scratch.state.bkColor = dc.state.bkColor;
  scratch.state.stretchMode = dc.state.stretchMode;
  if (!Blit(scratch, BlitRect{mirrorX ? w : 0, mirrorY ? h : 0, mirrorX ? -w : w, mirrorY ? -h : h}, &source, sourceRect, nullptr, POINT{0, 0}, SRCCOPY))
    return false;
  Add([play, converted](const Band& band) { play(band, *converted, POINTL{0, 0}); });
  return true;
}

void DriverDrawing::Text(DeviceContext& dc, const std::vector<PlacedGlyph>& glyphs, const Ink& ink, const RECT* opaque, const Ink& opaqueInk) {
  if (opaque) FillRects(dc, {*opaque}, opaqueInk, nullptr, Rop2AsRop3(R2_COPYPEN));
  std::vector<PlacedGlyph> drawn;
  RECT bounds{0, 0, 0, 0};
  for (const PlacedGlyph& glyph : glyphs) {
    const GlyphImage& g = glyph.image;
    if (g.width <= 0 || g.rows <= 0) continue;
    RECT box{glyph.pen.x + g.left, glyph.pen.y - g.top, glyph.pen.x + g.left + g.width, glyph.pen.y - g.top + g.rows};
    bounds = drawn.empty() ? box
                           : RECT{std::min(bounds.left, box.left), std::min(bounds.top, box.top), std::max(bounds.right, box.right),
                                  std::max(bounds.bottom, box.bottom)};
    drawn.push_back(glyph);
  }
  if (drawn.empty() || ink.empty()) return;
  std::vector<RECT> visible = dc.Visible().rects();
  BrushRecord paint = BrushRecord::Of(ink, nullptr, dc.state);
  Add([=](const Band& band) {
    auto clip = BandClip(band, visible, bounds);
    if (!clip) return;
    engine::Font font;
    const GDIINFO& info = band.state.gdiInfo();
    font.sizLogResPpi = SIZE{static_cast<LONG>(info.ulLogPixelsX), static_cast<LONG>(info.ulLogPixelsY)};
    std::vector<std::pair<HGLYPH, POINTL>> placed;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const GlyphImage& g = drawn[i].image;
      font.AddGlyph(i + 1, POINTL{g.left, -g.top}, SIZEL{g.width, g.rows}, PackedRows(g));
      placed.emplace_back(i + 1, POINTL{drawn[i].pen.x - band.origin.x, drawn[i].pen.y - band.origin.y});
    }
    engine::String text = engine::String::Of(font, placed);
    engine::Device& device = band.state.device();
    if (auto mode = device.Function<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode)) mode(device.dhpdev, &font);
    BandBrush fore(band, paint);
    POINTL origin{0, 0};
    if (auto hook = band.Hook<PFN_DrvTextOut>(INDEX_DrvTextOut, HOOK_TEXTOUT))
      hook(band.surface(), &text, &font, &*clip, nullptr, nullptr, fore.get(), nullptr, &origin, paint.Mix(R2_COPYPEN));
    else
      EngTextOut(band.surface(), &text, &font, &*clip, nullptr, nullptr, fore.get(), nullptr, &origin, paint.Mix(R2_COPYPEN));
  });
}

}  // namespace korla::gdi::printer
