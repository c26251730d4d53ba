// Pixel storage of bitmaps, DIB sections and device surfaces.
//
// A surface is a block of rows in one of the DIB formats (1, 4, 8, 24 or 32
// bits a pixel), rows DWORD-aligned, stored top-down or bottom-up. A pixel's
// raw value is its palette index (up to 8 bits) or 0x00RRGGBB as it lies in
// memory (24 and 32 bits). The engine's surface objects wrap the same memory:
// Scan0() and Delta() are a SURFOBJ's pvScan0 and lDelta.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace korla::gdi {

class KORLA_EXPORT Surface {
 public:
  // Whether a new surface's pixels start zeroed, or as the memory holds them
  // (for a surface its maker writes whole before anything reads it).
  enum class Pixels { Zeroed, Unset };
  // A surface of its own memory; palette entries beyond those given are
  // black. Throws for sizes that Fits() refuses and when memory runs out.
  Surface(LONG width, LONG height, int bitsPerPixel, bool topDown, std::vector<RGBQUAD> palette = {}, Pixels pixels = Pixels::Zeroed);
  // The same, or nullptr where the constructor would throw.
  static std::shared_ptr<Surface> Make(LONG width, LONG height, int bitsPerPixel, bool topDown, std::vector<RGBQUAD> palette = {},
                                       Pixels pixels = Pixels::Zeroed);
  // Whether a surface of this size may be made: at least 1 x 1, at most 2^24
  // pixels a side and 1 GiB in all.
  static bool Fits(LONG width, LONG height, int bitsPerPixel);
  // A surface over memory that its owner keeps alive longer (a driver's
  // bitmap): the top row at scan0, rows delta bytes apart (negative for
  // bottom-up rows), |delta| at least the row's bytes.
  Surface(LONG width, LONG height, int bitsPerPixel, BYTE* scan0, LONG delta, std::vector<RGBQUAD> palette = {});
  // A copy owns its pixels, whatever the original's memory.
  Surface(const Surface& other);
  Surface& operator=(const Surface&) = delete;

  LONG width() const { return width_; }
  LONG height() const { return height_; }
  int bpp() const { return bpp_; }
  bool topDown() const { return topDown_; }
  // Bytes a row (DWORD-aligned unless the memory's owner chose otherwise) and the whole block.
  LONG stride() const { return stride_; }
  std::size_t size() const { return size_; }
  // The block's first byte: the top row when top-down, the bottom row when bottom-up.
  BYTE* bits() { return bits_; }
  const BYTE* bits() const { return bits_; }
  // Row y counted from the top.
  BYTE* Row(LONG y) { return bits_ + static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y) * stride_; }
  const BYTE* Row(LONG y) const { return const_cast<Surface*>(this)->Row(y); }
  BYTE* Scan0() { return Row(0); }
  LONG Delta() const { return topDown_ ? stride_ : -stride_; }

  std::vector<RGBQUAD>& palette() { return palette_; }
  const std::vector<RGBQUAD>& palette() const { return palette_; }

  DWORD GetRaw(LONG x, LONG y) const;
  void SetRaw(LONG x, LONG y, DWORD raw);
  // Raw values of pixels [x0, x0 + n) of row y, which lie inside the surface.
  void ReadRow(LONG y, LONG x0, LONG n, DWORD* raw) const;
  void WriteRow(LONG y, LONG x0, LONG n, const DWORD* raw);
  // Sets pixels [x0, x1) of row y, which lie inside the surface.
  void FillRow(LONG y, LONG x0, LONG x1, DWORD raw);
  // Colour of a raw value, and the raw value nearest a colour.
  COLORREF ColorOf(DWORD raw) const;
  DWORD RawOf(COLORREF color) const;
  // Mask of the bits a raw value has (1 for 1 bpp, 0xFFFFFF for 24 bpp...).
  DWORD RawMask() const;

  bool Contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  static LONG StrideOf(LONG width, int bitsPerPixel) { return static_cast<LONG>(((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4); }

 private:
  LONG width_;
  LONG height_;
  int bpp_;
  bool topDown_;
  LONG stride_;
  struct Free {
    void operator()(BYTE* bits) const;
  };
  std::unique_ptr<BYTE[], Free> owned_;  // null over someone else's memory
  BYTE* bits_;
  std::size_t size_;
  std::vector<RGBQUAD> palette_;
};

// The two-colour palette of monochrome bitmaps: black, then white.
KORLA_EXPORT std::vector<RGBQUAD> MonochromePalette();

inline RGBQUAD Quad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
inline COLORREF ColorOfQuad(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

}  // namespace korla::gdi
