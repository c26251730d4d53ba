// Creation, reset and destruction of the device state.
#include <algorithm>
#include <cstring>
#include <new>

#include "driver/default_devmode.h"
#include "driver/device_info.h"
#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"
#include "driver/render_devmode.h"
#include "platform/kernel/memory.h"

using korla::render::DriverPDev;

namespace {

constexpr std::uint32_t kResolution = 600;

// The device state from the job's DEVMODE, or the printer's default one when GDI gives none.
bool ReadDevmodeForRender(DriverPDev& pdev, DEVMODEW* pdm) {
  std::optional<DriverDevmode> record;
  if (pdm)
    record = korla::render::TakeDevmode(*pdm);
  else
    record = korla::render::GetDefaultDevmode(pdev.PrinterHandle);
  if (!record) return false;
  if (!pdm || pdm->dmSize + pdm->dmDriverExtra >= sizeof(DriverDevmode)) pdev.DevmodeCopy = *record;
  pdev.Setup = korla::render::ReadPageSetup(*record);
  pdev.Mark = korla::render::ReadWatermark(record->Private.Watermark, record->Private.FirstPageOnly);
  pdev.ResolutionX = pdev.ResolutionY = kResolution;
  pdev.BitmapFormat = BMF_8BPP;
  return true;
}

bool BuildDevInfo(DriverPDev& pdev, ULONG cjDevInfo, DEVINFO* pdi) {
  if (pdev.Palette) EngDeletePalette(pdev.Palette);
  pdev.Palette = korla::render::CreateGreyPalette();
  if (!pdev.Palette) return false;
  const DEVINFO info = korla::render::MakeDevInfo(pdev.Palette);
  if (pdi) std::memcpy(pdi, &info, std::min<std::size_t>(cjDevInfo, sizeof info));
  return true;
}

void FreePDev(DriverPDev* pdev) {
  pdev->~DriverPDev();
  LocalFree(pdev);
}

}  // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                     ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  void* memory = LocalAlloc(LMEM_ZEROINIT, sizeof(DriverPDev));
  if (!memory) return nullptr;
  auto* pdev = new (memory) DriverPDev{};
  pdev->Signature = korla::render::kPDevSignature;
  pdev->EndSignature = korla::render::kPDevEndSignature;
  pdev->StructSize = sizeof(DriverPDev);
  pdev->PrinterHandle = hDriver;
  if (!ReadDevmodeForRender(*pdev, pdm)) {
    FreePDev(pdev);
    return nullptr;
  }
  const GDIINFO caps = korla::render::MakeGdiInfo(pdev->Setup);
  if (pdevcaps) std::memcpy(pdevcaps, &caps, std::min<std::size_t>(cjCaps, sizeof caps));
  if (!BuildDevInfo(*pdev, cjDevInfo, pdi)) {
    FreePDev(pdev);
    return nullptr;
  }
  if (phsurfPatterns) std::fill_n(phsurfPatterns, cPat, nullptr);
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  auto* pdev = reinterpret_cast<DriverPDev*>(dhpdev);
  if (korla::render::CheckPDev(pdev)) pdev->EngineDevice = hdev;
}

VOID DrvDisablePDEV(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<DriverPDev*>(dhpdev);
  if (!korla::render::CheckPDev(pdev)) return;
  if (pdev->Palette) EngDeletePalette(pdev->Palette);
  korla::render::FreePageMemory(*pdev);
  FreePDev(pdev);
}
