// The drawing surface: a device surface for GDI over an 8-bit grey page
// bitmap that the driver owns, so that page processing works on it in place.
#include <cstring>

#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"
#include "driver/large_pages.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"

using korla::render::DriverPDev;

namespace {

constexpr int kAllocationAttempts = 30;
constexpr std::uint64_t kAllocationPauseMs = 100;
constexpr std::uint8_t kWhite = 255;
constexpr FLONG kDrawingHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT |
                                HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                                HOOK_COPYBITS | HOOK_TRANSPARENTBLT | HOOK_ALPHABLEND | HOOK_GRADIENTFILL;

// A page is tens of megabytes: a refusal is waited out rather than taken at once.
std::uint8_t* AllocatePageMemory(std::size_t bytes) {
  for (int attempt = 0; attempt < kAllocationAttempts; ++attempt) {
    if (attempt > 0) korla::clock::SleepMs(kAllocationPauseMs);
    if (void* memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes)) {
      korla::render::PreferLargePages(memory, bytes);
      return static_cast<std::uint8_t*>(memory);
    }
  }
  return nullptr;
}

void ReleaseSurfaces(DriverPDev& pdev) {
  if (pdev.LockedBitmap) EngUnlockSurface(pdev.LockedBitmap);
  if (pdev.BitmapSurface) EngDeleteSurface(pdev.BitmapSurface);
  if (pdev.DeviceSurface) EngDeleteSurface(pdev.DeviceSurface);
  pdev.LockedBitmap = nullptr;
  pdev.BitmapSurface = nullptr;
  pdev.DeviceSurface = nullptr;
}

bool CreateSurfaces(DriverPDev& pdev, SIZEL size, LONG rowBytes) {
  pdev.BitmapSurface =
      reinterpret_cast<HSURF>(EngCreateBitmap(size, rowBytes, BMF_8BPP, BMF_TOPDOWN, pdev.Page.EngineBits()));
  if (!pdev.BitmapSurface) return false;
  pdev.LockedBitmap = EngLockSurface(pdev.BitmapSurface);
  if (!pdev.LockedBitmap || !EngAssociateSurface(pdev.BitmapSurface, pdev.EngineDevice, 0)) return false;
  pdev.DeviceSurface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&pdev), size, BMF_8BPP);
  if (!pdev.DeviceSurface) return false;
  if (pdev.Setup.Banding && !EngMarkBandingSurface(pdev.DeviceSurface)) return false;
  return EngAssociateSurface(pdev.DeviceSurface, pdev.EngineDevice, kDrawingHooks) != FALSE;
}

}  // namespace

HSURF DrvEnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<DriverPDev*>(dhpdev);
  if (!korla::render::CheckPDev(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const korla::render::PageSetup& setup = pdev->Setup;
  const SIZEL size = setup.Banding ? SIZEL{setup.SurfaceWidth, setup.SurfaceHeight}
                                   : SIZEL{setup.RasterWidth, setup.RasterHeight};
  // Each page makes white the rows its drawing reaches, as it reaches them.
  pdev->Page.Attach(AllocatePageMemory(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy)), size.cx,
                    size.cy);
  if (setup.NUp()) {
    const std::size_t sheetBytes = static_cast<std::size_t>(setup.SheetWidth) * setup.SheetHeight;
    pdev->SheetBuffer = AllocatePageMemory(sheetBytes);
    if (!pdev->SheetBuffer) return nullptr;
    std::memset(pdev->SheetBuffer, kWhite, sheetBytes);
  }
  if (!pdev->Page.IsAttached()) return nullptr;
  if (!CreateSurfaces(*pdev, size, size.cx)) {
    ReleaseSurfaces(*pdev);
    return nullptr;
  }
  return pdev->DeviceSurface;
}

VOID DrvDisableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<DriverPDev*>(dhpdev);
  if (!korla::render::CheckPDev(pdev)) return;
  ReleaseSurfaces(*pdev);
  korla::render::FreePageMemory(*pdev);
}
