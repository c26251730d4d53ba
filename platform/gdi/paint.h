// Writing pixels: the colour a drawing lays down and the clipped spans it fills.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/gdi/dc.h"

namespace korla::gdi {

// The raw values a brush or pen lays on a target, tiled from the brush origin.
class Ink {
 public:
  Ink() = default;
  static Ink Solid(const Surface& target, COLORREF color);
  // The DC's brush (or another brush) realised for the DC's surface; empty for a null brush.
  static Ink OfBrush(DeviceContext& dc, const Brush& brush);
  static Ink OfPen(DeviceContext& dc, const Pen& pen);

  bool empty() const { return width_ == 0; }
  LONG width() const { return width_; }
  LONG height() const { return height_; }
  POINT origin() const { return origin_; }
  // Whether every pixel gets the same raw value (then in *raw).
  bool Solid(DWORD* raw) const {
    if (width_ != 1 || height_ != 1 || !opaque_.empty()) return false;
    *raw = raw_[0];
    return true;
  }
  // The raw value at a device pixel; false where a transparent hatch background leaves it alone.
  bool At(LONG x, LONG y, DWORD* raw) const {
    LONG px = ((x - origin_.x) % width_ + width_) % width_, py = ((y - origin_.y) % height_ + height_) % height_;
    std::size_t i = static_cast<std::size_t>(py) * width_ + px;
    *raw = raw_[i];
    return opaque_.empty() || opaque_[i];
  }

 private:
  LONG width_ = 0, height_ = 0;
  POINT origin_{0, 0};
  std::vector<DWORD> raw_;
  std::vector<bool> opaque_;
};

// Converts raw values of one surface to the nearest raw values of another,
// with the Windows rules for monochrome DDBs: a monochrome source takes the
// destination DC's text (0) and background (1) colours; a colour source
// meeting a monochrome destination gives 1 where it equals the source DC's
// background colour, else 0.
class ColorConverter {
 public:
  ColorConverter(const Surface& source, bool monochromeSource, COLORREF sourceBk, const Surface& target, bool monochromeTarget,
                 COLORREF targetText, COLORREF targetBk);
  DWORD operator()(DWORD raw) const;
  // The converted raw values of pixels [x0, x0 + n) of the source's row y.
  void ConvertRow(LONG y, LONG x0, LONG n, DWORD* out) const;
  // Whether colours meet a grey ramp: GreyRow then gives a row's converted values as bytes.
  bool ColorsToGreys() const;
  void GreyRow(LONG y, LONG x0, LONG n, BYTE* out) const;
  // Whether raw values pass unchanged.
  bool identity() const { return identity_; }
  COLORREF ColorOf(DWORD raw) const;

 private:
  const Surface& source_;
  const Surface& target_;
  bool identity_ = false;
  bool toMonochrome_ = false;
  COLORREF sourceBk_ = 0;
  std::vector<DWORD> table_;  // for palette sources
  std::vector<COLORREF> colors_;
  bool greyRampTarget_ = false;  // a target palette whose entry i is grey i: the nearest entry is the mean
  mutable std::unordered_map<DWORD, DWORD> cache_;  // direct colours met so far on another palette target
};

// The 8 x 8 bits of a hatch style (HS_HORIZONTAL..HS_DIAGCROSS), most significant bit leftmost, 1 on the lines.
const BYTE* HatchRows(ULONG_PTR style);

// Fills [x0, x1) of device row y with ink under a binary operation, within the visible region.
void PaintSpan(Surface& surface, const Region& visible, LONG y, LONG x0, LONG x1, const Ink& ink, int rop2);

}  // namespace korla::gdi
