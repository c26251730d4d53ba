// The renderer's device state: one per printer device context, holding every
// job-, page- and surface-related value, so that two device contexts share
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/engine_interface.h"
#include "driver/nup.h"
#include "driver/page_buffer.h"
#include "driver/page_setup.h"
#include "driver/page_store.h"
#include "driver/page_writer.h"
#include "driver/watermark.h"

namespace korla::render {

inline constexpr std::uint32_t kPDevSignature = 0x73745044;     // "DPts"
inline constexpr std::uint32_t kPDevEndSignature = 0x656E5044;  // "DPne"

struct DriverPDev {
  std::uint32_t Signature;
  std::uint32_t StructSize;
  HANDLE PrinterHandle;
  std::uint32_t JobId;
  HPALETTE Palette;
  HDEV EngineDevice;
  HSURF BitmapSurface;
  HSURF DeviceSurface;
  SURFOBJ* LockedBitmap;  // the locked BitmapSurface, over Page
  std::int32_t PagesSent;   // physical pages written in this job
  std::int32_t PagesEnded;  // logical pages ended in this job
  SURFOBJ* LastSurface;
  std::uint32_t BitmapFormat;
  PageBuffer Page;            // the page drawn: 8-bit grey, 0 black to 255 white, top-down
  std::uint8_t* SheetBuffer;  // the N-up sheet, of the same kind; null when each page is its own sheet
  std::vector<std::uint8_t> TurnWork;  // the work copy of quarter turns, kept for the job
  PageSetup Setup;
  Watermark Mark;  // drawn under each page, or the first page only
  std::uint32_t ResolutionX;
  std::uint32_t ResolutionY;
  std::uint8_t BandIndex;  // band of a poster page, 0..3
  CellStore Cells;         // the N-up cells of the pending sheet
  PageStore Store;         // pages kept for collated copies, reverse order and manual duplex
  PageWriter Pages;        // the sent pages being compressed, and the rows of the job's 1-bit pages
  std::uint32_t JobStarted;  // kJobHeaderWritten once the job header is out
  DriverDevmode DevmodeCopy;  // the job's whole record; zero when its DEVMODE was shorter
  std::uint32_t EndSignature;
};

inline constexpr std::uint32_t kJobHeaderWritten = 1;

StoreSettings StoreSettingsOf(const PageSetup& setup);
NUpLayout NUpLayoutOf(const PageSetup& setup);
// Where the band being drawn lies on the page: a quarter of a poster page, else the top left.
POINTL BandOrigin(const DriverPDev& pdev);

// Writes the sent pages whose images are being compressed, in page order, so
// that what the job writes next follows them; true when there are none.
bool WritePendingPages(DriverPDev& pdev);

// Frees the page buffer and the N-up sheet.
void FreePageMemory(DriverPDev& pdev);

// Both tags in place.
bool CheckPDev(const DriverPDev* pdev);

// The device state behind a surface GDI passes to a hook, or null: with
// ERROR_INVALID_HANDLE when it is not a valid device state, without an error
// code when the job was cancelled. A valid state remembers the surface.
DriverPDev* PDevFromSurface(SURFOBJ* pso);

// The same for the end of a document, which must tidy up a cancelled job:
// `pdev` is null only for an invalid device state.
struct GuardedPDev {
  DriverPDev* pdev;
  bool cancelled;
};
GuardedPDev PDevFromSurfaceAllowingCancel(SURFOBJ* pso);

}  // namespace korla::render
