#include "driver/page_setup.h"

#include <utility>

#include "driver/page_effects.h"
#include "driver/paper_table.h"

namespace korla::render {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kDpi = 600;
constexpr int kCustomMarginMm = 5;
constexpr std::int16_t kPrinterPaperA5Turned16 = kPrinterPaperA5Turned;

int MillimetresToPixels(double millimetres) { return static_cast<int>(millimetres / kMillimetresPerInch * kDpi); }
int Scaled(int pixels, double percent) { return static_cast<int>(pixels * percent / 100); }
int RaiseTo32(int value) { return (value + 31) / 32 * 32; }
int LowerTo8(int value) { return value / 8 * 8; }

// Orders 0 and 1 lay out two pages a sheet, 2..5 four or nine. An order of
// the other kind would leave cells off the sheet, so it counts as unset too.
std::uint32_t PageOrderCode(int pageOrder, int multipleUp) {
  const bool twoUpOrder = pageOrder == 0 || pageOrder == 1;
  const bool manyUpOrder = pageOrder >= 2 && pageOrder <= 5;
  if (multipleUp == 2 ? twoUpOrder : multipleUp == 4 || multipleUp == 9 ? manyUpOrder : twoUpOrder || manyUpOrder)
    return static_cast<std::uint32_t>(pageOrder + 1);
  return multipleUp == 2 ? 1 : 3;
}

double NUpScalePercent(PageSetup& setup) {
  if (setup.PagesPerSheet == 4) return 50;
  if (setup.PagesPerSheet == 9) return 33.3333;
  const TwoUpCell cell = FitTwoUp(setup.RasterWidth, setup.RasterHeight);
  setup.TwoUpFit = cell.fit;
  return static_cast<double>(cell.width) / setup.RasterWidth * 100;
}

}  // namespace

TwoUpCell FitTwoUp(int w, int h) {
  if (w < h) {
    const int c = w * w / h;
    if (h / 2 >= c) return {c, 1};
    return {h / 2, 2};
  }
  if (w / 2 >= h * h / w) return {h, 4};
  return {w * w / (2 * h), 3};
}

void ComputePageGeometry(PageSetup& setup, const DriverDevmode& record) {
  const DEVMODEW& dm = record.Public;
  double widthMm = 0, lengthMm = 0;
  int marginMm = kCustomMarginMm;
  if (const std::optional<PrinterPaperEntry> paper = FindPrinterPaper(dm.dmPaperSize)) {
    widthMm = paper->width / 10.0;
    lengthMm = paper->length / 10.0;
    marginMm = paper->margin;
    setup.PaperCode = paper->code;
    setup.PrinterPaperCode =
        record.Private.FeedOrient == 2 && paper->code == kDmPaperA5 ? kPrinterPaperA5Turned16 : paper->printerCode;
  } else {
    widthMm = dm.dmPaperWidth / 10.0;
    lengthMm = dm.dmPaperLength / 10.0;
    setup.PaperCode = dm.dmPaperSize;
    setup.PrinterPaperCode = 0;
  }
  setup.PaperWidthPx = MillimetresToPixels(widthMm);
  setup.PaperLengthPx = MillimetresToPixels(lengthMm);
  setup.RasterWidth = MillimetresToPixels(widthMm - 2 * marginMm);
  setup.RasterHeight = MillimetresToPixels(lengthMm - 2 * marginMm);
  if (setup.Orientation == 2) {
    std::swap(setup.PaperWidthPx, setup.PaperLengthPx);
    std::swap(setup.RasterWidth, setup.RasterHeight);
  }
  setup.SurfaceWidth = setup.RasterWidth;
  setup.SurfaceHeight = setup.RasterHeight;

  const bool nUp = setup.NUp();
  if (nUp) setup.ScalePercent = NUpScalePercent(setup);
  setup.Banding = !nUp && (setup.ScalePercent > 100 || setup.PosterMode == 2) ? 1 : 0;
  if (!nUp && setup.ScalePercent >= 25 && setup.ScalePercent < 100) {
    setup.SurfaceWidth = Scaled(setup.SurfaceWidth, setup.ScalePercent);
    setup.SurfaceHeight = Scaled(setup.SurfaceHeight, setup.ScalePercent);
  }
  if (setup.ScalePercent != 100) {
    setup.RasterWidth = Scaled(setup.RasterWidth, setup.ScalePercent);
    setup.RasterHeight = Scaled(setup.RasterHeight, setup.ScalePercent);
  }
  if (nUp) {
    setup.RasterWidth = LowerTo8(setup.RasterWidth);
    setup.RasterHeight = LowerTo8(setup.RasterHeight);
  } else {
    setup.RasterWidth = RaiseTo32(setup.RasterWidth);
    setup.RasterHeight = RaiseTo32(setup.RasterHeight);
  }
  setup.SurfaceWidth = setup.SheetWidth = RaiseTo32(setup.SurfaceWidth);
  setup.SurfaceHeight = setup.SheetHeight = RaiseTo32(setup.SurfaceHeight);
}

PageSetup ReadPageSetup(const DriverDevmode& record) {
  const DEVMODEW& dm = record.Public;
  const PrivateDevmode& p = record.Private;
  PageSetup setup;
  setup.PrintQuality = dm.dmPrintQuality;
  setup.Orientation = dm.dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
  const bool poster = p.MultipleUp == kPosterMultipleUp;
  setup.PosterMode = poster ? 2 : 1;
  setup.DmScale = dm.dmScale >= 10 && dm.dmScale <= 400 ? dm.dmScale : 100;
  setup.ScalePercent = poster ? 200 : p.Zoom;
  setup.PagesPerSheet = poster ? 1 : p.MultipleUp;
  setup.PageOrderCode = PageOrderCode(p.PageOrder, p.MultipleUp);
  setup.DrawBorders = p.PageBorder != 0;
  ComputePageGeometry(setup, record);

  setup.MediaType = static_cast<std::int16_t>(dm.dmMediaType);
  setup.Effects = (p.Negative == 1 ? std::uint32_t{kEffectNegative} : 0) |
                  (p.Rotate180 == 1 ? std::uint32_t{kEffectRotate180} : 0) |
                  (p.Mirror == 1 ? std::uint32_t{kEffectMirror} : 0);
  setup.DensityCode = DensityCode(p.Thickness, p.TonerSavingMode);
  setup.FeedOrientation = p.FeedOrient == 2 ? 2 : 1;
  setup.Copies = dm.dmCopies >= 1 && dm.dmCopies <= 999 ? static_cast<std::uint16_t>(dm.dmCopies) : 1;
  setup.Collate = dm.dmCollate == DMCOLLATE_TRUE;
  setup.ReverseOrder = p.ReverseOrder != 0;
  setup.ManualDuplexMode = dm.dmDuplex == DMDUP_HORIZONTAL ? 1 : dm.dmDuplex == DMDUP_VERTICAL ? 2 : 0;
  setup.PaperSource = dm.dmDefaultSource == DMBIN_UPPER ? 2 : dm.dmDefaultSource == DMBIN_MANUAL ? 1 : 0;
  return setup;
}

}  // namespace korla::render
