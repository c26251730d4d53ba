// Helpers of the GDI tests: DCs over DIB sections, selected fonts and pictures of failures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"

namespace korla::gdi::testing {

// A memory DC with a DIB section selected; deletes both at the end.
class DibDC {
 public:
  // Palette formats get a grey ramp (entry i is grey i * 255 / (entries - 1)) unless one is given.
  DibDC(LONG width, LONG height, int bpp, bool topDown = true, std::vector<RGBQUAD> palette = {});
  ~DibDC();
  DibDC(const DibDC&) = delete;
  DibDC& operator=(const DibDC&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  BYTE* bits() const { return static_cast<BYTE*>(bits_); }
  Surface& surface() const;
  DWORD Raw(LONG x, LONG y) const { return surface().GetRaw(x, y); }
  COLORREF Color(LONG x, LONG y) const { return surface().ColorOf(Raw(x, y)); }
  void Fill(COLORREF color) const;
  // A map of the surface, one character a pixel: the legend's character for
  // its colour, '?' for colours not in the legend.
  std::string Picture(const std::vector<std::pair<COLORREF, char>>& legend) const;
  // '#' for ink, '.' for anything else.
  std::string Picture(COLORREF ink) const;

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  void* bits_ = nullptr;
};

// Selects a font into a DC for the scope's life and deletes it afterwards.
class FontScope {
 public:
  FontScope(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
  ~FontScope() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// Writes the surface as a PNG into the test's temporary folder when the test
// has failed, and returns its path for the failure message.
std::string SaveOnFailure(const DibDC& dib, const std::string& name);

}  // namespace korla::gdi::testing
