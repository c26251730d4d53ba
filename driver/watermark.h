// Watermarks under the printed pages: a text or a picture is rendered with
// the system's graphics functions into a grey raster of the page's size
// (255 = no watermark) and merged into the page before N-up, turning and
// halftoning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/grey_raster.h"
#include "platform/gdi/gdi_types.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::render {

inline constexpr int kWatermarkText = 1;
inline constexpr int kWatermarkPicture = 2;

// The watermark values the renderer takes from the DEVMODE.
struct Watermark {
  int Kind = 0;  // kWatermarkText, kWatermarkPicture, anything else none
  std::u16string Text;      // first 64 characters
  std::u16string FaceName;  // up to 31 characters
  int FontSize = 0;         // points
  std::uint32_t Style = 0;  // bit 1 bold, bit 2 italic
  int Angle = 0;            // degrees, counter-clockwise
  int Darkness = 50;        // percent
  bool Placed = false;      // at PosX, PosY rather than centred
  int PosX = 0, PosY = 0;   // percent of the page width and height
  std::u16string BitmapPath;
  bool Blend = false;
  bool FirstPageOnly = false;
};

inline constexpr std::uint32_t kWatermarkBold = 1;
inline constexpr std::uint32_t kWatermarkItalic = 2;

Watermark ReadWatermark(const WatermarkData& data, SHORT firstPageOnly);

// The page the watermark goes on: its bitmap (one band of a banded page), the
// job's scale, and where the band lies on the page enlarged by the scale, so
// that a poster or zoomed page carries the watermark where the unscaled page
// has it; the printer and the job's DEVMODE (or none) give the text its size.
struct WatermarkPage {
  GreyRaster bitmap;
  double scalePercent = 100;
  int bandX = 0, bandY = 0;
  HANDLE printer = nullptr;
  const DEVMODEW* devmode = nullptr;
};

// Renders and merges the watermark into the page; false (page unchanged) when rendering fails.
bool ApplyWatermark(const Watermark& watermark, const WatermarkPage& page);

// Each fills `raster` with bitmap.width x bitmap.height bytes, 255 where there is no watermark.
bool RenderTextWatermark(const Watermark& watermark, const WatermarkPage& page, std::vector<std::uint8_t>& raster);
bool RenderPictureWatermark(const Watermark& watermark, const WatermarkPage& page, std::vector<std::uint8_t>& raster);

// The name of the printer behind `printer`, at most 259 characters; false when it cannot be read.
bool GetPrinterName(HANDLE printer, std::u16string& name);
// The watermark font for the printer's information context `dc`; `size` is
// the point size times 9.6, hence a tenth of it in the height. Null on failure.
HFONT CreatePrintWatermarkFont(HDC dc, const std::u16string& face, int size, std::uint32_t style, int escapement);

// The header of a top-down uncompressed DIB section the watermark is drawn into.
BITMAPINFOHEADER WatermarkSectionHeader(int width, int height, WORD bitCount);

// Reads a watermark picture: a local file of at most kMaxWatermarkFileBytes
// that is a BMP file whose every header field agrees with the file. Empty
// when the path or the file is refused.
inline constexpr std::size_t kMaxWatermarkFileBytes = 64u << 20;
std::vector<std::uint8_t> ReadWatermarkBmp(const std::u16string& path);

}  // namespace korla::render
