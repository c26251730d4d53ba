// Page setup of a job from its DEVMODE: paper, orientation, resolution mode,
// scaling (zoom, N-up, poster), the page geometry at 600 dpi, effects,
// density, copies and duplex.
#pragma once

#include <cstdint>

#include "ui/devmode/driver_devmode.h"

namespace korla::render {

inline constexpr int kPosterMultipleUp = 22;

struct PageSetup {
  std::int16_t PrintQuality = 600;   // 1200 selects the 1200 mode
  std::uint32_t Orientation = 1;     // 1 portrait, 2 landscape
  std::uint8_t PosterMode = 1;       // 1 normal, 2 poster of 2 x 2 sheets
  double DmScale = 100;
  double ScalePercent = 100;
  std::int16_t PagesPerSheet = 1;
  std::uint32_t PageOrderCode = 1;
  std::uint32_t DrawBorders = 0;

  std::int16_t PaperCode = 0;        // DMPAPER code in force
  std::int16_t PrinterPaperCode = 0; // 0 for custom paper
  std::int32_t PaperWidthPx = 0, PaperLengthPx = 0;
  std::int32_t RasterWidth = 0, RasterHeight = 0;    // one logical page
  std::int32_t SurfaceWidth = 0, SurfaceHeight = 0;  // the drawing surface (one band when banding)
  std::int32_t SheetWidth = 0, SheetHeight = 0;      // the sheet raster sent
  std::uint32_t TwoUpFit = 0;
  std::uint32_t Banding = 0;

  std::int16_t MediaType = 0;
  std::uint32_t Effects = 0;         // EffectBits
  std::uint8_t DensityCode = 0;
  std::uint8_t FeedOrientation = 1;
  std::uint16_t Copies = 1;
  std::uint32_t Collate = 0;
  std::uint32_t ReverseOrder = 0;
  std::uint8_t ManualDuplexMode = 0; // 0 off, 1 (dmDuplex 3), 2 (dmDuplex 2)
  std::int16_t PaperSource = 0;      // 2 upper tray, 1 manual feed, 0 other

  bool NUp() const { return PagesPerSheet == 2 || PagesPerSheet == 4 || PagesPerSheet == 9; }
};

struct TwoUpCell {
  int width;
  std::uint32_t fit;  // 1..4
};

// Every page value of a job from a repaired record (see ValidateDevmodeForRender).
PageSetup ReadPageSetup(const DriverDevmode& record);

// Paper, printable raster, surface and sheet sizes from the paper, orientation and scale.
void ComputePageGeometry(PageSetup& setup, const DriverDevmode& record);

// How a 2-up cell fits a printable area of `width` x `height` pixels.
TwoUpCell FitTwoUp(int width, int height);

}  // namespace korla::render
