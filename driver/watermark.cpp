#include "driver/watermark.h"

#include <algorithm>
#include <new>

namespace korla::render {

namespace {

constexpr std::uint8_t kNone = 255;
constexpr int kTextStrength = 40;
constexpr int kPictureStrength = 200;

std::u16string FieldText(const WCHAR* field, std::size_t fieldSize, std::size_t limit) {
  const std::size_t length = std::find(field, field + fieldSize, u'\0') - field;
  return std::u16string(field, std::min(length, limit));
}

int DarknessPercent(SHORT code) {
  switch (code) {
    case 0: return 10;
    case 1: return 30;
    case 3: return 70;
    case 4: return 90;
    default: return 50;
  }
}

// Darkens page pixel `q` toward the watermark grey `w` with strength `m`; white takes `w`, black stays.
std::uint8_t Mix(int q, int w, int m) {
  if (q == 255) return static_cast<std::uint8_t>(w);
  if (q == 0) return 0;
  const int darkened = q > 255 - m ? (255 - q) * (383 - w) / 383 + q : m * (383 - w) / 383 + q;
  return static_cast<std::uint8_t>(std::min(darkened, 255));
}

void Merge(const Watermark& watermark, const std::vector<std::uint8_t>& raster, const GreyRaster& page) {
  const int grey = (100 - watermark.Darkness) * 255 / 100;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const int w = raster[i];
    if (w == kNone) continue;
    std::uint8_t& q = page.pixels[i];
    if (watermark.Kind == kWatermarkText)
      q = Mix(q, grey, kTextStrength);
    else if (watermark.Blend)
      q = Mix(q, w, kPictureStrength);
    else if (q == 255)
      q = static_cast<std::uint8_t>(w);  // the picture shows on white page pixels only
  }
}

}  // namespace

Watermark ReadWatermark(const WatermarkData& data, SHORT firstPageOnly) {
  Watermark watermark;
  watermark.Kind = data.Type == kWatermarkText || data.Type == kWatermarkPicture ? data.Type : 0;
  watermark.FirstPageOnly = firstPageOnly == 1;
  if (watermark.Kind == kWatermarkText) {
    watermark.Text = FieldText(data.Text, std::size(data.Text), 64);
    watermark.FaceName = FieldText(data.Typeface, std::size(data.Typeface), 31);
    watermark.FontSize = data.Size;
    watermark.Style = (data.Bold == 1 ? kWatermarkBold : 0) | (data.Italic == 1 ? kWatermarkItalic : 0);
    watermark.Angle = data.Angle;
    watermark.Darkness = DarknessPercent(data.Darkness);
    watermark.Placed = data.Position != 5;
    watermark.PosX = data.PosX;
    watermark.PosY = data.PosY;
  } else if (watermark.Kind == kWatermarkPicture) {
    watermark.BitmapPath = FieldText(data.FileName, std::size(data.FileName), 259);
    watermark.Blend = data.Transparent != 0;
  }
  return watermark;
}

BITMAPINFOHEADER WatermarkSectionHeader(int width, int height, WORD bitCount) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = BI_RGB;
  return header;
}

bool ApplyWatermark(const Watermark& watermark, const WatermarkPage& page) {
  if (!page.bitmap.valid()) return false;
  try {
    std::vector<std::uint8_t> raster;
    const bool rendered = watermark.Kind == kWatermarkText      ? RenderTextWatermark(watermark, page, raster)
                          : watermark.Kind == kWatermarkPicture ? RenderPictureWatermark(watermark, page, raster)
                                                                : false;
    if (!rendered || raster.size() != page.bitmap.size()) return false;
    Merge(watermark, raster, page.bitmap);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace korla::render
