#include "driver/driver_pdev.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"

namespace korla::render {

bool CheckPDev(const DriverPDev* pdev) {
  return pdev && pdev->Signature == kPDevSignature && pdev->EndSignature == kPDevEndSignature;
}

void FreePageMemory(DriverPDev& pdev) {
  if (pdev.SheetBuffer) HeapFree(GetProcessHeap(), 0, pdev.SheetBuffer);
  if (std::uint8_t* page = pdev.Page.Detach()) HeapFree(GetProcessHeap(), 0, page);
  pdev.SheetBuffer = nullptr;
}

StoreSettings StoreSettingsOf(const PageSetup& setup) {
  return {setup.Collate != 0, setup.Copies, setup.ReverseOrder != 0, setup.ManualDuplexMode};
}

NUpLayout NUpLayoutOf(const PageSetup& setup) {
  return {setup.PagesPerSheet, setup.PageOrderCode,  setup.DrawBorders != 0, setup.TwoUpFit,
          setup.Orientation,   setup.SurfaceWidth, setup.SurfaceHeight};
}

POINTL BandOrigin(const DriverPDev& pdev) {
  if (pdev.Setup.PosterMode != 2) return {0, 0};
  const LONG right = pdev.Setup.RasterWidth / 2;
  const LONG lower = pdev.Setup.RasterHeight / 2;
  switch (pdev.BandIndex) {
    case 1: return {right, 0};
    case 2: return {0, lower};
    case 3: return {right, lower};
    default: return {0, 0};
  }
}

GuardedPDev PDevFromSurfaceAllowingCancel(SURFOBJ* pso) {
  auto* pdev = pso ? reinterpret_cast<DriverPDev*>(pso->dhpdev) : nullptr;
  if (!CheckPDev(pdev) || pdev->StructSize != sizeof(DriverPDev)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {nullptr, false};
  }
  pdev->LastSurface = pso;
  return {pdev, EngCheckAbort(pso) != FALSE};
}

DriverPDev* PDevFromSurface(SURFOBJ* pso) {
  const GuardedPDev guarded = PDevFromSurfaceAllowingCancel(pso);
  return guarded.cancelled ? nullptr : guarded.pdev;
}

}  // namespace korla::render
