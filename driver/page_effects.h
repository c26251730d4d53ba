// The user's page effects and the turns the paper feed needs, applied to a
// sheet before it is halftoned, and the density code sent with each page.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/grey_raster.h"

namespace korla::render {

enum EffectBits : std::uint32_t {
  kEffectNegative = 2,
  kEffectRotate180 = 4,
  kEffectMirror = 8,
};

// Printer paper code of A5 fed the other way.
inline constexpr int kPrinterPaperA5Turned = 18;

// What the effects and turns read from the device state for one sheet.
struct SheetSettings {
  std::uint32_t effects = 0;   // EffectBits
  bool landscape = false;
  int pagesPerSheet = 1;
  int printerPaperCode = 0;
  int manualDuplexMode = 0;    // 0 off, 1 or 2
  int pagesSent = 0;           // physical pages already sent; odd means this sheet is a back
};

struct PaperSize {
  int width = 0;
  int length = 0;
};

// Whether ApplyEffects changes the sheet.
bool EffectsChangeSheet(const SheetSettings& settings);
// Negative, then rotation by 180 degrees, then mirror (with a half turn where
// needed so that the mirror runs across the page as the user sees it).
bool ApplyEffects(GreyRaster& sheet, const SheetSettings& settings);

// Whether TurnForPaper turns the sheet.
bool TurnsForPaper(const SheetSettings& settings);

// A5 fed the other way is turned a quarter (sheet and paper sizes swap); the
// backs of manual-duplex mode 2 are turned half a turn. `turnWork` is the
// quarter turn's work copy (see TurnQuarter).
bool TurnForPaper(GreyRaster& sheet, PaperSize& paper, const SheetSettings& settings,
                  std::vector<std::uint8_t>& turnWork);

// Thickness 0..2 gives 0, 2 or 4, or 0 when saving toner; any other thickness gives 1.
std::uint8_t DensityCode(int thickness, int tonerSavingMode);

}  // namespace korla::render
