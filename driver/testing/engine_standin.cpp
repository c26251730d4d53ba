#include "driver/testing/engine_standin.h"

#include <cstring>

namespace korla::render::testing {

namespace {
EngineStandIn state;
char16_t printerName[] = u"Test Printer";
}  // namespace

EngineStandIn& Engine() { return state; }
void ResetEngine() { state = EngineStandIn{}; }

}  // namespace korla::render::testing

using korla::render::testing::Engine;

BOOL WINAPI EngWritePrinter(HANDLE, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  ++Engine().writeCalls;
  if (Engine().refuseWrites > 0) {
    --Engine().refuseWrites;
    *pcWritten = 0;
    return FALSE;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(pBuf);
  Engine().printed.insert(Engine().printed.end(), bytes, bytes + cbBuf);
  *pcWritten = cbBuf;
  return TRUE;
}

// 8-bit surfaces only; the clip and the colour translation are not looked at.
BOOL WINAPI EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ*, XLATEOBJ*, RECTL* prclDest, POINTL* pptlSrc) {
  if (!psoDest->pvScan0 || !psoSrc->pvScan0) return FALSE;
  const LONG width = prclDest->right - prclDest->left;
  for (LONG row = 0; row < prclDest->bottom - prclDest->top; ++row)
    std::memcpy(static_cast<BYTE*>(psoDest->pvScan0) + (prclDest->top + row) * psoDest->lDelta + prclDest->left,
                static_cast<const BYTE*>(psoSrc->pvScan0) + (pptlSrc->y + row) * psoSrc->lDelta + pptlSrc->x, width);
  return TRUE;
}

BOOL WINAPI EngCheckAbort(SURFOBJ*) { return Engine().aborted; }

HPALETTE WINAPI EngCreatePalette(ULONG, ULONG cColors, ULONG* pulColors, FLONG, FLONG, FLONG) {
  if (Engine().failPalette) return nullptr;
  Engine().paletteColours.assign(pulColors, pulColors + cColors);
  ++Engine().livePalettes;
  return reinterpret_cast<HPALETTE>(new int(0));
}

BOOL WINAPI EngDeletePalette(HPALETTE hpal) {
  delete reinterpret_cast<int*>(hpal);
  --Engine().livePalettes;
  return TRUE;
}

HBITMAP WINAPI EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG, PVOID pvBits) {
  auto* surface = new SURFOBJ{};
  surface->hsurf = reinterpret_cast<HSURF>(surface);
  surface->sizlBitmap = sizl;
  surface->cjBits = static_cast<ULONG>(lWidth * sizl.cy);
  surface->pvBits = surface->pvScan0 = pvBits;
  surface->lDelta = lWidth;
  surface->iBitmapFormat = iFormat;
  ++Engine().liveSurfaces;
  return reinterpret_cast<HBITMAP>(surface);
}

HSURF WINAPI EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  auto* surface = new SURFOBJ{};
  surface->dhsurf = dhsurf;
  surface->hsurf = reinterpret_cast<HSURF>(surface);
  surface->sizlBitmap = sizl;
  surface->iBitmapFormat = iFormatCompat;
  ++Engine().liveSurfaces;
  return surface->hsurf;
}

BOOL WINAPI EngMarkBandingSurface(HSURF) { return TRUE; }

BOOL WINAPI EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG) {
  auto* surface = reinterpret_cast<SURFOBJ*>(hsurf);
  surface->hdev = hdev;
  surface->dhpdev = reinterpret_cast<DHPDEV>(hdev);
  return TRUE;
}

SURFOBJ* WINAPI EngLockSurface(HSURF hsurf) { return reinterpret_cast<SURFOBJ*>(hsurf); }
VOID WINAPI EngUnlockSurface(SURFOBJ*) {}

BOOL WINAPI EngDeleteSurface(HSURF hsurf) {
  delete reinterpret_cast<SURFOBJ*>(hsurf);
  --Engine().liveSurfaces;
  return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  *pcbNeeded = sizeof(PRINTER_INFO_2W);
  if (Level != 2 || !pPrinter || cbBuf < sizeof(PRINTER_INFO_2W)) return FALSE;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
  *info = PRINTER_INFO_2W{};
  info->pPrinterName = korla::render::testing::printerName;
  return TRUE;
}

LONG WINAPI DocumentPropertiesW(HWND, HANDLE, LPWSTR, DEVMODEW* pDevModeOutput, DEVMODEW*, DWORD fMode) {
  if (!Engine().printerDefault) return -1;
  if (fMode == 0) return sizeof(DriverDevmode);
  std::memcpy(pDevModeOutput, &*Engine().printerDefault, sizeof(DriverDevmode));
  return IDOK;
}
