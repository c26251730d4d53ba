#include "platform/gdi/gdi_test_support.h"

#include <algorithm>
#include <filesystem>

#include "platform/gdi/png.h"

namespace korla::gdi::testing {

DibDC::DibDC(LONG width, LONG height, int bpp, bool topDown, std::vector<RGBQUAD> palette) {
  std::vector<BYTE> buffer(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(buffer.data());
  info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
  if (bpp <= 8) {
    int entries = 1 << bpp;
    auto* colors = reinterpret_cast<RGBQUAD*>(buffer.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < entries; ++i) {
      BYTE v = static_cast<BYTE>(i * 255 / (entries - 1));
      colors[i] = i < static_cast<int>(palette.size()) ? palette[i] : RGBQUAD{v, v, v, 0};
    }
  }
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  old_ = SelectObject(dc_, bitmap_);
}

DibDC::~DibDC() {
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

Surface& DibDC::surface() const { return *Lookup<Bitmap>(bitmap_)->surface; }

void DibDC::Fill(COLORREF color) const {
  Surface& s = surface();
  for (LONG y = 0; y < s.height(); ++y)
    for (LONG x = 0; x < s.width(); ++x) s.SetRaw(x, y, s.RawOf(color));
}

std::string DibDC::Picture(const std::vector<std::pair<COLORREF, char>>& legend) const {
  std::string out;
  const Surface& s = surface();
  for (LONG y = 0; y < s.height(); ++y) {
    for (LONG x = 0; x < s.width(); ++x) {
      char c = '?';
      for (auto [color, ch] : legend)
        if (Color(x, y) == color) c = ch;
      out += c;
    }
    out += '\n';
  }
  return out;
}

std::string DibDC::Picture(COLORREF ink) const {
  std::string out = Picture({{ink, '#'}});
  std::replace(out.begin(), out.end(), '?', '.');
  return out;
}

std::string SaveOnFailure(const DibDC& dib, const std::string& name) {
  if (!::testing::Test::HasFailure()) return {};
  std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / (name + ".png");
  WritePng(dib.surface(), path);
  return path.string();
}

}  // namespace korla::gdi::testing
