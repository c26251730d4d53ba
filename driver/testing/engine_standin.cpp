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
