#include "driver/page_effects.h"

#include <utility>

namespace korla::render {

bool EffectsChangeSheet(const SheetSettings& settings) {
  return (settings.effects & (kEffectNegative | kEffectRotate180 | kEffectMirror)) != 0;
}

bool ApplyEffects(GreyRaster& sheet, const SheetSettings& settings) {
  const bool negative = settings.effects & kEffectNegative;
  const bool half = settings.effects & kEffectRotate180;
  const bool mirror = settings.effects & kEffectMirror;
  const bool mirrorTurn = mirror && settings.landscape != (settings.pagesPerSheet == 2);
  if (!EffectsChangeSheet(settings)) return true;
  // A half turn flips both ways, a mirror across: what is left of them after
  // each other, with the negative, is one pass.
  const bool across = (half != mirror) != mirrorTurn;
  const bool down = half != mirrorTurn;
  return FlipAndInvert(sheet, negative, across, down);
}

namespace {
bool IsBack(const SheetSettings& settings) { return settings.pagesSent % 2 == 1; }
}  // namespace

bool TurnsForPaper(const SheetSettings& settings) {
  return settings.printerPaperCode == kPrinterPaperA5Turned || (IsBack(settings) && settings.manualDuplexMode == 2);
}

bool TurnForPaper(GreyRaster& sheet, PaperSize& paper, const SheetSettings& settings,
                  std::vector<std::uint8_t>& turnWork) {
  const bool duplex = settings.manualDuplexMode == 1 || settings.manualDuplexMode == 2;
  const bool back = IsBack(settings);
  if (!TurnsForPaper(settings)) return true;
  if (settings.printerPaperCode == kPrinterPaperA5Turned) {
    const bool portrait = !settings.landscape;
    const bool twoUp = settings.pagesPerSheet == 2;
    const bool clockwise = duplex && back
                               ? (settings.manualDuplexMode == 1 && portrait) ||
                                     (settings.manualDuplexMode == 2 && !portrait)
                               : twoUp == portrait;
    if (!TurnQuarter(sheet, clockwise, turnWork)) return false;
    std::swap(paper.width, paper.length);
    return true;
  }
  return TurnHalf(sheet);
}

std::uint8_t DensityCode(int thickness, int tonerSavingMode) {
  if (thickness < 0 || thickness > 2) return 1;
  return tonerSavingMode == 1 ? 0 : static_cast<std::uint8_t>(2 * thickness);
}

}  // namespace korla::render
