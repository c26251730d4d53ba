// The job and page flow: the job header on the first page, each page ended
// and sent as one physical sheet, poster bands, and the end of the job.
//
// Collated or reversed copies, manual duplex, N-up sheets and watermarks are
// not made here: such a job prints its pages plainly, one a sheet in order,
// and the debug log says so.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"
#include "driver/halftone.h"
#include "driver/page_effects.h"
#include "driver/printer_sink.h"
#include "platform/kernel/debug.h"

using korla::render::DriverPDev;
using korla::render::GreyRaster;
using korla::render::PageSetup;

namespace {

constexpr std::uint8_t kWhite = 255;
// A reduced page is sent inside a frame of the paper less this many pixels each way.
constexpr int kReducedFrameAllowance = 236;
constexpr std::uint32_t kPaperCodeA5Turned = 61;

int RaiseTo32(int value) { return (value + 31) / 32 * 32; }

bool WantsPageStore(const PageSetup& setup) {
  return (setup.Collate && setup.Copies > 1) || setup.ReverseOrder || setup.ManualDuplexMode != 0;
}

void LogPlainPrinting(const PageSetup& setup) {
  if (WantsPageStore(setup))
    OutputDebugStringA("mq4870dr: collated copies, reverse order and manual duplex are not available; "
                       "the pages print in order");
  if (setup.NUp()) OutputDebugStringA("mq4870dr: N-up is not available; the pages print one a sheet");
  if (setup.WatermarkKind != 0) OutputDebugStringA("mq4870dr: watermarks are not available; the pages print without");
}

bool StartJob(DriverPDev& pdev) {
  LogPlainPrinting(pdev.Setup);
  korla::render::PrinterSink sink(pdev.PrinterHandle);
  return korla::render::WriteJobHeader(sink);
}

// An N-up cell, until sheets are composed, goes alone to the top left of its sheet.
void PlaceCellOnSheet(const DriverPDev& pdev) {
  const PageSetup& setup = pdev.Setup;
  const int width = std::min(setup.RasterWidth, setup.SurfaceWidth);
  const int rows = std::min(setup.RasterHeight, setup.SurfaceHeight);
  for (int row = 0; row < rows; ++row)
    std::memcpy(pdev.SheetBuffer + static_cast<std::size_t>(row) * setup.SurfaceWidth,
                pdev.PageBuffer + static_cast<std::size_t>(row) * setup.RasterWidth, width);
}

// The end of one logical page (or band): a landscape sheet is turned to the way the paper feeds.
bool EndPage(DriverPDev& pdev) {
  PageSetup& setup = pdev.Setup;
  ++pdev.PagesEnded;
  if (setup.NUp()) PlaceCellOnSheet(pdev);
  GreyRaster sheet{pdev.SheetBuffer, setup.SurfaceWidth, setup.SurfaceHeight};
  if (setup.Orientation == 2 && !korla::render::TurnQuarter(sheet, false)) return false;
  setup.SheetWidth = sheet.width;
  setup.SheetHeight = sheet.height;
  return true;
}

// A sheet reduced below 100 % sits in a white frame the size of the paper.
void PlaceInFrame(const DriverPDev& pdev, const GreyRaster& sheet, const GreyRaster& frame) {
  const bool landscape = pdev.Setup.Orientation == 2;
  const bool a5Turned = pdev.Setup.PrinterPaperCode == korla::render::kPrinterPaperA5Turned;
  const int width = std::min(sheet.width, frame.width);
  const int rows = std::min(sheet.height, frame.height);
  const int column = a5Turned && !landscape ? frame.width - width : 0;
  const int firstRow = landscape && !a5Turned ? frame.height - rows : 0;
  for (int row = 0; row < rows; ++row)
    std::memcpy(frame.pixels + static_cast<std::size_t>(firstRow + row) * frame.width + column,
                sheet.pixels + static_cast<std::size_t>(row) * sheet.width, width);
}

// One physical page: effects, turns, page header, halftoning, JBIG image and trailer.
bool SendSheet(DriverPDev& pdev) {
  const PageSetup& setup = pdev.Setup;
  GreyRaster sheet{pdev.SheetBuffer, setup.SheetWidth, setup.SheetHeight};
  korla::render::SheetSettings settings;
  settings.effects = setup.Effects;
  settings.landscape = setup.Orientation == 2;
  settings.printerPaperCode = setup.PrinterPaperCode;
  settings.pagesSent = pdev.PagesSent;
  if (setup.Effects != 0 && !korla::render::ApplyEffects(sheet, settings)) return false;
  korla::render::PaperSize paper{setup.PaperWidthPx, setup.PaperLengthPx};
  if (!korla::render::TurnForPaper(sheet, paper, settings)) return false;
  if (settings.landscape) std::swap(paper.width, paper.length);

  const bool reduced = setup.ScalePercent < 100;
  const int pixelsPerLine = reduced ? RaiseTo32(paper.width - kReducedFrameAllowance) : sheet.width;
  const int lines = reduced ? RaiseTo32(paper.length - kReducedFrameAllowance) : sheet.height;

  korla::render::PageParameters page;
  // Collated copies are made by replaying stored pages; without a page store the printer copies each page.
  page.copies = setup.Copies;
  page.mediaType = static_cast<std::uint32_t>(setup.MediaType);
  page.paperCode = setup.PrinterPaperCode == korla::render::kPrinterPaperA5Turned ? kPaperCodeA5Turned
                   : setup.PrinterPaperCode != 0 ? static_cast<std::uint32_t>(setup.PaperCode)
                                                 : 0;
  page.mode1200 = setup.PrintQuality == korla::render::kPrintQuality1200;
  page.resolutionY = pdev.ResolutionY;
  page.source = static_cast<std::uint32_t>(setup.PaperSource);
  page.densityCode = setup.DensityCode;
  page.paperWidth = static_cast<std::uint16_t>(paper.width);
  page.paperLength = static_cast<std::uint16_t>(paper.length);
  page.pixelsPerLine = static_cast<std::uint16_t>(pixelsPerLine);
  page.lines = static_cast<std::uint16_t>(lines);

  korla::render::PrinterSink sink(pdev.PrinterHandle);
  if (!korla::render::WritePageHeader(sink, page)) return false;
  try {
    std::vector<std::uint8_t> frame;
    GreyRaster source = sheet;
    if (reduced) {
      frame.assign(static_cast<std::size_t>(pixelsPerLine) * lines, kWhite);
      source = GreyRaster{frame.data(), pixelsPerLine, lines};
      PlaceInFrame(pdev, sheet, source);
    }
    std::vector<std::uint8_t> bits(korla::render::HalftoneRowBytes(pixelsPerLine, setup.PrintQuality) * lines, 0);
    korla::render::HalftonePage(source, bits, setup.PrintQuality);
    const korla::render::PageImage image{static_cast<std::uint32_t>(pixelsPerLine) * (page.mode1200 ? 2 : 1),
                                         static_cast<std::uint32_t>(lines), bits};
    if (!korla::render::WritePageImage(sink, image) || !korla::render::WritePageTrailer(sink)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++pdev.PagesSent;
  return true;
}

// Sends the page just ended and whitens the buffers for the next one.
bool SendCurrentPage(DriverPDev& pdev) {
  if (!SendSheet(pdev)) return false;
  if (pdev.SheetBuffer != pdev.PageBuffer)
    std::memset(pdev.SheetBuffer, kWhite, static_cast<std::size_t>(pdev.Setup.SheetWidth) * pdev.Setup.SheetHeight);
  std::memset(pdev.PageBuffer, kWhite, pdev.PageBufferBytes);
  return true;
}

void ClearJob(DriverPDev& pdev) {
  pdev.PagesSent = 0;
  pdev.PagesEnded = 0;
}

}  // namespace

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD dwJobId) {
  DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev) return FALSE;
  if (dwJobId != 0) pdev->JobId = dwJobId;
  return TRUE;
}

BOOL DrvStartPage(SURFOBJ* pso) {
  DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev) return FALSE;
  if (pdev->JobStarted & korla::render::kJobHeaderWritten) return TRUE;
  if (!StartJob(*pdev)) return FALSE;
  pdev->JobStarted |= korla::render::kJobHeaderWritten;
  return TRUE;
}

BOOL DrvSendPage(SURFOBJ* pso) {
  DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev || !pdev->PageBuffer) return FALSE;
  return EndPage(*pdev) && SendCurrentPage(*pdev);
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG) {
  const korla::render::GuardedPDev guarded = korla::render::PDevFromSurfaceAllowingCancel(pso);
  if (!guarded.pdev) return FALSE;
  DriverPDev& pdev = *guarded.pdev;
  BOOL result = FALSE;
  if (!guarded.cancelled) {
    korla::render::PrinterSink sink(pdev.PrinterHandle);
    result = korla::render::WriteJobEnd(sink);
  }
  ClearJob(pdev);
  pdev.JobStarted = 0;
  return result;
}

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev || !pptl) return FALSE;
  *pptl = {0, 0};
  pdev->BandIndex = 0;
  return DrvStartPage(pso);
}

// Every band is a page of its own; a poster page has four, else the page is its top-left band.
BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
  DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev || !pptl) return FALSE;
  if (!DrvSendPage(pso)) return FALSE;
  const PageSetup& setup = pdev->Setup;
  if (setup.PosterMode == 2 && pdev->BandIndex < 3) {
    ++pdev->BandIndex;
    const LONG right = setup.RasterWidth / 2;
    const LONG lower = setup.RasterHeight / 2;
    *pptl = pdev->BandIndex == 1 ? POINTL{right, 0} : pdev->BandIndex == 2 ? POINTL{0, lower} : POINTL{right, lower};
  } else {
    *pptl = {-1, -1};
  }
  return TRUE;
}

BOOL DrvQueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
  DriverPDev* pdev = korla::render::PDevFromSurface(pso);
  if (!pdev || !pbi) return FALSE;
  pbi->bRepeatThisBand = FALSE;
  pbi->szlBand = {pdev->Setup.SurfaceWidth, pdev->Setup.SurfaceHeight};
  pbi->ulHorzRes = static_cast<ULONG>(pdev->Setup.RasterWidth);
  pbi->ulVertRes = static_cast<ULONG>(pdev->Setup.RasterHeight);
  return TRUE;
}
