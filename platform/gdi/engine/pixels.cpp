#include "platform/gdi/engine/pixels.h"

#include <algorithm>

#include "platform/gdi/engine/objects.h"
#include "platform/gdi/rop.h"

namespace korla::gdi::engine {

int BitsOf(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

bool Drawable(const SURFOBJ* so) {
  return so && so->pvScan0 && so->iType == STYPE_BITMAP && BitsOf(so->iBitmapFormat) != 0 && so->sizlBitmap.cx > 0 && so->sizlBitmap.cy > 0;
}

namespace {

BYTE* RowOf(const SURFOBJ& so, LONG y) { return static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta; }

}  // namespace

ULONG GetPixel(const SURFOBJ& so, LONG x, LONG y) {
  const BYTE* row = RowOf(so, y);
  switch (so.iBitmapFormat) {
    case BMF_1BPP: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_4BPP: return (x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return row[x * 2] | row[x * 2 + 1] << 8;
    case BMF_24BPP: return row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16;
    case BMF_32BPP: return row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 | static_cast<ULONG>(row[x * 4 + 3]) << 24;
    default: return 0;
  }
}

void SetPixel(SURFOBJ& so, LONG x, LONG y, ULONG value) {
  BYTE* row = RowOf(so, y);
  switch (so.iBitmapFormat) {
    case BMF_1BPP: {
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>((value & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      break;
    }
    case BMF_4BPP:
      row[x >> 1] = static_cast<BYTE>((x & 1) ? (row[x >> 1] & 0xF0) | (value & 0xF) : (row[x >> 1] & 0x0F) | (value & 0xF) << 4);
      break;
    case BMF_8BPP: row[x] = static_cast<BYTE>(value); break;
    case BMF_16BPP:
      row[x * 2] = static_cast<BYTE>(value);
      row[x * 2 + 1] = static_cast<BYTE>(value >> 8);
      break;
    case BMF_24BPP:
      for (int i = 0; i < 3; ++i) row[x * 3 + i] = static_cast<BYTE>(value >> (8 * i));
      break;
    case BMF_32BPP:
      for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<BYTE>(value >> (8 * i));
      break;
    default: break;
  }
}

ULONG PixelMask(const SURFOBJ& so) {
  int bits = BitsOf(so.iBitmapFormat);
  return bits >= 32 ? 0xFFFFFFFF : (1u << bits) - 1;
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

RECTL SurfaceBounds(const SURFOBJ& so) { return RECTL{0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy}; }

std::vector<RECTL> VisibleRects(const CLIPOBJ* clip, const RECTL& bounds) {
  std::vector<RECTL> out;
  auto add = [&](const RECTL& r) {
    RECTL cut = Intersect(r, bounds);
    if (!IsEmpty(cut)) out.push_back(cut);
  };
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    add(bounds);
  } else if (clip->iDComplexity == DC_COMPLEX && static_cast<const Clip*>(clip)->tag == kClipTag) {
    for (const RECTL& r : static_cast<const Clip*>(clip)->rects) add(r);
  } else {
    add(clip->rclBounds);
  }
  return out;
}

BrushInk::BrushInk(BRUSHOBJ* brush, const POINTL* origin) {
  if (!brush) return;
  if (origin) origin_ = *origin;
  if (brush->iSolidColor != 0xFFFFFFFF) {
    solid_ = brush->iSolidColor;
    valid_ = true;
    return;
  }
  auto* ours = static_cast<const Brush*>(brush);
  if (ours->tag != kBrushTag || ours->tileWidth <= 0 || ours->tileHeight <= 0) return;
  pattern_ = ours;
  valid_ = true;
}

namespace {

// The index of a device pixel in a brush's tile.
std::size_t TileIndex(const Brush& brush, POINTL origin, LONG x, LONG y) {
  LONG w = brush.tileWidth, h = brush.tileHeight;
  LONG px = ((x - origin.x) % w + w) % w, py = ((y - origin.y) % h + h) % h;
  return static_cast<std::size_t>(py) * w + px;
}

}  // namespace

ULONG BrushInk::At(LONG x, LONG y) const { return pattern_ ? pattern_->tile[TileIndex(*pattern_, origin_, x, y)] : solid_; }

bool BrushInk::Masked() const { return pattern_ && pattern_->mask.size() == pattern_->tile.size(); }

bool BrushInk::MaskAt(LONG x, LONG y) const { return !Masked() || pattern_->mask[TileIndex(*pattern_, origin_, x, y)]; }

SpanPainter::SpanPainter(SURFOBJ& so, const CLIPOBJ* clip, const BrushInk& ink, MIX mix)
    : so_(so),
      visible_(VisibleRects(clip, SurfaceBounds(so))),
      ink_(ink),
      rop3_(Rop2AsRop3(static_cast<int>(mix & 0xFF))),
      backRop3_((mix >> 8) & 0xFF ? Rop2AsRop3(static_cast<int>((mix >> 8) & 0xFF)) : rop3_),
      mask_(PixelMask(so)) {}

void SpanPainter::operator()(LONG y, LONG x0, LONG x1) {
  for (const RECTL& r : visible_) {
    if (y < r.top || y >= r.bottom) continue;
    LONG from = std::max(x0, r.left), to = std::min(x1, r.right);
    for (LONG x = from; x < to; ++x) {
      BYTE rop = ink_.MaskAt(x, y) ? rop3_ : backRop3_;
      ULONG value = rop == 0xF0 ? ink_.At(x, y) : Rop3(rop, ink_.At(x, y), 0, GetPixel(so_, x, y));
      SetPixel(so_, x, y, value & mask_);
    }
  }
}

}  // namespace korla::gdi::engine
