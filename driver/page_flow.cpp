// The job and page flow: the job header on the first page, each logical page
// ended (watermarked, then stored as an N-up cell or turned to the feed),
// each sheet sent as one physical page, poster bands, and the end of the job
// with the replay of stored pages.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"
#include "driver/halftone.h"
#include "driver/page_effects.h"
#include "driver/printer_sink.h"

using korla::render::DriverPDev;
using korla::render::GreyRaster;
using korla::render::PageSetup;

namespace {

constexpr std::uint8_t kWhite = 255;
// A reduced page is sent inside a frame of the paper less this many pixels each way.
constexpr int kReducedFrameAllowance = 236;
constexpr std::uint32_t kPaperCodeA5Turned = 61;

int RaiseTo32(int value) { return (value + 31) / 32 * 32; }

// Every piece of the job goes through the page store, which keeps what the job needs again.
class JobSink {
 public:
  explicit JobSink(DriverPDev& pdev)
      : printer_(pdev.PrinterHandle), sink_(pdev.Store, printer_, korla::render::StoreSettingsOf(pdev.Setup)) {}
  korla::render::StreamSink& operator*() { return sink_; }

 private:
  korla::render::PrinterSink printer_;
  korla::render::StoreSink sink_;
};

// Writes the first page waiting in the page writer.
bool WriteFirstPage(DriverPDev& pdev) {
  JobSink sink(pdev);
  if (!pdev.Pages.Write(*sink)) return false;
  if (pdev.Store.IsOpen()) pdev.Store.FinishPage();
  return true;
}

// Writes, in page order, the pages already compressed, and waits for the
// first waiting page while it holds up the next page's worker.
bool WriteCompressedPages(DriverPDev& pdev) {
  while (pdev.Pages.Full() || pdev.Pages.FirstReady())
    if (!WriteFirstPage(pdev)) return false;
  return true;
}

bool StartJob(DriverPDev& pdev) {
  const PageSetup& setup = pdev.Setup;
  if (setup.NUp() && !pdev.Cells.IsOpen() && !pdev.Cells.Create()) return false;
  if (korla::render::StoreSettingsOf(setup).UsesStore() && !pdev.Store.IsOpen() && !pdev.Store.Create()) return false;
  JobSink sink(pdev);
  return korla::render::WriteJobHeader(*sink);
}

// The end of one logical page (or band): an N-up page becomes a cell of the
// pending sheet; any other landscape page is turned to the way the paper feeds.
bool EndPage(DriverPDev& pdev) {
  PageSetup& setup = pdev.Setup;
  ++pdev.PagesEnded;
  const bool watermarked = pdev.Mark.Kind == korla::render::kWatermarkText || pdev.Mark.Kind == korla::render::kWatermarkPicture;
  if (watermarked && (!pdev.Mark.FirstPageOnly || pdev.PagesEnded == 1)) {
    korla::render::WatermarkPage page;
    page.bitmap = pdev.Page.Whole();
    page.scalePercent = setup.ScalePercent;
    const POINTL band = korla::render::BandOrigin(pdev);
    page.bandX = band.x;
    page.bandY = band.y;
    page.printer = pdev.PrinterHandle;
    page.devmode = pdev.DevmodeCopy.Public.dmSize != 0 ? &pdev.DevmodeCopy.Public : nullptr;
    // A watermark that cannot be rendered leaves the page as drawn.
    korla::render::ApplyWatermark(pdev.Mark, page);
  }
  if (setup.NUp()) {
    GreyRaster page = pdev.Page.Whole();
    return pdev.Cells.StoreCell(page, korla::render::NUpLayoutOf(setup), setup.SheetWidth, setup.SheetHeight);
  }
  setup.SheetWidth = setup.SurfaceWidth;
  setup.SheetHeight = setup.SurfaceHeight;
  if (setup.Orientation != 2) return true;
  GreyRaster sheet = pdev.Page.Whole();
  if (!korla::render::TurnQuarter(sheet, false, pdev.TurnWork)) return false;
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

enum class SheetKind { Normal, BlankBack };

// The sheet being sent: the N-up sheet, or the page. The page is made whole
// only for a step that changes or moves every pixel; else it is halftoned
// from the rows it reached.
class SheetPixels {
 public:
  explicit SheetPixels(DriverPDev& pdev)
      : pdev_(pdev), sheet_{pdev.Setup.NUp() ? pdev.SheetBuffer : nullptr, pdev.Setup.SheetWidth, pdev.Setup.SheetHeight} {}
  // The whole sheet, whose shape follows the turns made on it.
  GreyRaster& Whole() {
    if (!sheet_.pixels) sheet_.pixels = pdev_.Page.Whole().pixels;
    return sheet_;
  }
  korla::render::DrawnRaster Rows() {
    if (sheet_.pixels) return {sheet_, {}};
    return pdev_.Page.Rows(sheet_.width, sheet_.height);
  }
  int width() const { return sheet_.width; }
  int height() const { return sheet_.height; }

 private:
  DriverPDev& pdev_;
  GreyRaster sheet_;
};

// One physical page: effects, turns and halftoning; its page record, JBIG
// image and trailer follow once it is compressed (see PageWriter).
bool SendSheet(DriverPDev& pdev, SheetKind kind) {
  const PageSetup& setup = pdev.Setup;
  const bool normal = kind == SheetKind::Normal;
  SheetPixels sheet(pdev);
  korla::render::SheetSettings settings;
  settings.effects = setup.Effects;
  settings.landscape = setup.Orientation == 2;
  settings.pagesPerSheet = setup.PagesPerSheet;
  settings.printerPaperCode = setup.PrinterPaperCode;
  settings.manualDuplexMode = setup.ManualDuplexMode;
  settings.pagesSent = pdev.PagesSent;
  const bool reduced = setup.ScalePercent < 100;
  if (normal && korla::render::EffectsChangeSheet(settings) && !korla::render::ApplyEffects(sheet.Whole(), settings))
    return false;
  korla::render::PaperSize paper{setup.PaperWidthPx, setup.PaperLengthPx};
  if (korla::render::TurnsForPaper(settings) && !korla::render::TurnForPaper(sheet.Whole(), paper, settings, pdev.TurnWork))
    return false;
  if (settings.landscape) std::swap(paper.width, paper.length);

  const int pixelsPerLine = reduced ? RaiseTo32(paper.width - kReducedFrameAllowance) : sheet.width();
  const int lines = reduced ? RaiseTo32(paper.length - kReducedFrameAllowance) : sheet.height();

  korla::render::PageParameters page;
  // Collated copies are made by replaying the stored pages.
  page.copies = setup.Collate ? 1 : setup.Copies;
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

  korla::render::PageImage image;
  try {
    std::vector<std::uint8_t> frame;
    korla::render::DrawnRaster source;
    if (normal && reduced) {
      frame.assign(static_cast<std::size_t>(pixelsPerLine) * lines, kWhite);
      source.raster = GreyRaster{frame.data(), pixelsPerLine, lines};
      PlaceInFrame(pdev, sheet.Whole(), source.raster);
    } else if (normal) {
      source = sheet.Rows();
    }
    const std::span<std::uint8_t> bits =
        pdev.Pages.NextRows(korla::render::HalftoneRowBytes(pixelsPerLine, setup.PrintQuality) * lines);
    if (normal) korla::render::HalftonePage(source.raster, bits, setup.PrintQuality, source.reachedRows);
    image = {static_cast<std::uint32_t>(pixelsPerLine) * (page.mode1200 ? 2 : 1), static_cast<std::uint32_t>(lines), bits};
    // The pages before go out first as far as they are compressed, and while
    // every worker is busy; this one is compressed while the job goes on.
    if (!WriteCompressedPages(pdev)) return false;
    pdev.Pages.Start(page, image);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++pdev.PagesSent;
  return true;
}

enum class FlushMode { AfterPage = 1, EndOfDocument = 2, Reset = 3 };

// Sends the pending sheet when it is due: after every page, or for N-up once
// a sheet is full and at the end whatever cells there are.
bool FlushSheet(DriverPDev& pdev, FlushMode mode) {
  const PageSetup& setup = pdev.Setup;
  // A page that is its own sheet is made white row by row as the next page reaches it.
  if (!setup.NUp()) return mode != FlushMode::AfterPage || SendSheet(pdev, SheetKind::Normal);
  const GreyRaster sheet{pdev.SheetBuffer, setup.SheetWidth, setup.SheetHeight};
  if (!pdev.Cells.SheetDue(setup.PagesPerSheet, mode != FlushMode::AfterPage)) return true;
  if (!pdev.Cells.ComposeSheet(korla::render::NUpLayoutOf(setup), sheet) || !SendSheet(pdev, SheetKind::Normal)) return false;
  std::memset(sheet.pixels, kWhite, sheet.size());
  return true;
}

// Sends what the page just ended completes; the next page starts on rows it has not reached.
bool SendCurrentPage(DriverPDev& pdev) {
  const bool sent = FlushSheet(pdev, FlushMode::AfterPage);
  pdev.Page.NextPage();
  return sent;
}

void ClearJob(DriverPDev& pdev) {
  pdev.Pages.Drop();
  pdev.PagesSent = 0;
  pdev.PagesEnded = 0;
  pdev.Cells.Remove();
  pdev.Store.Remove();
}

// A blank back gives every front of a manual-duplex job its back before the
// store is replayed: with an odd count the backs' pass would print fronts again.
bool EvenOutDuplexPages(DriverPDev& pdev, const korla::render::StoreSettings& settings) {
  if (!settings.ManualDuplex() || pdev.Store.StoredPageCount() % 2 == 0) return true;
  return SendSheet(pdev, SheetKind::BlankBack);
}

// The last sheet, a blank back where a manual-duplex job needs one, the
// replay of the stored pages and the end of the stream.
bool EndJob(DriverPDev& pdev) {
  const korla::render::StoreSettings settings = korla::render::StoreSettingsOf(pdev.Setup);
  // Every sent page is written before the store is counted or replayed.
  bool ended = FlushSheet(pdev, FlushMode::EndOfDocument) && korla::render::WritePendingPages(pdev) &&
               EvenOutDuplexPages(pdev, settings) && korla::render::WritePendingPages(pdev);
  if (ended) {
    korla::render::PrinterSink printer(pdev.PrinterHandle);
    // A failed replay does not keep the end of the stream back; the header goes ahead of it in any case.
    if (settings.UsesStore()) pdev.Store.Replay(printer, settings);
    ended = pdev.Store.ReleaseHeader(printer) && korla::render::WriteJobEnd(printer);
  }
  ClearJob(pdev);
  return ended;
}

}  // namespace

namespace korla::render {

bool WritePendingPages(DriverPDev& pdev) {
  while (pdev.Pages.Pending())
    if (!WriteFirstPage(pdev)) return false;
  return true;
}

}  // namespace korla::render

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
  if (!pdev || !pdev->Page.IsAttached()) return FALSE;
  return EndPage(*pdev) && SendCurrentPage(*pdev);
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG) {
  const korla::render::GuardedPDev guarded = korla::render::PDevFromSurfaceAllowingCancel(pso);
  if (!guarded.pdev) return FALSE;
  DriverPDev& pdev = *guarded.pdev;
  BOOL result = FALSE;
  if (guarded.cancelled)
    ClearJob(pdev);
  else
    result = EndJob(pdev);
  pdev.JobStarted = 0;
  return result;
}

// Carries the running job over to a device state built from a new DEVMODE:
// a pending N-up sheet is sent when the sheet changes, stored pages are
// replayed when the store settings change, and the stores move along.
BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  auto* from = reinterpret_cast<DriverPDev*>(dhpdevOld);
  auto* to = reinterpret_cast<DriverPDev*>(dhpdevNew);
  if (!korla::render::CheckPDev(from) || !korla::render::CheckPDev(to)) return FALSE;
  to->JobId = from->JobId;
  if (!(from->JobStarted & korla::render::kJobHeaderWritten)) return TRUE;

  const PageSetup& before = from->Setup;
  const PageSetup& after = to->Setup;
  const korla::render::StoreSettings storeBefore = korla::render::StoreSettingsOf(before);
  const korla::render::StoreSettings storeAfter = korla::render::StoreSettingsOf(after);
  const bool storeChange = korla::render::StoreMustBeReplayed(storeBefore, storeAfter);
  const bool sheetChange = before.PaperCode != after.PaperCode || before.PagesPerSheet != after.PagesPerSheet ||
                           before.PageOrderCode != after.PageOrderCode;
  if (before.NUp() && (sheetChange || storeChange) && !FlushSheet(*from, FlushMode::Reset)) return FALSE;
  if (!korla::render::WritePendingPages(*from)) return FALSE;
  to->Cells = std::move(from->Cells);
  if (storeChange) {
    korla::render::PrinterSink printer(from->PrinterHandle);
    if (!EvenOutDuplexPages(*from, storeBefore) || !korla::render::WritePendingPages(*from) ||
        !from->Store.Replay(printer, storeBefore))
      return FALSE;
  }
  to->Store = std::move(from->Store);
  if (storeAfter.UsesStore() && !to->Store.IsOpen() && !to->Store.Create()) return FALSE;
  if (after.NUp() && !to->Cells.IsOpen() && !to->Cells.Create()) return FALSE;
  to->PagesSent = from->PagesSent;
  to->PagesEnded = from->PagesEnded;
  to->JobStarted = from->JobStarted;
  return TRUE;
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
  if (pdev->Setup.PosterMode == 2 && pdev->BandIndex < 3) {
    ++pdev->BandIndex;
    *pptl = korla::render::BandOrigin(*pdev);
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
