// The exported entry points and the hook table.
#include <array>

#include "driver/driver_hooks.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"

namespace {

HINSTANCE driverModule = nullptr;

template <typename F>
DRVFN Hook(ULONG index, F* function) {
  // Through void (*)(), the generic function pointer type, as the table stores every hook alike.
  return {index, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function))};
}

const std::array<DRVFN, 31> kHooks = {{
    Hook(INDEX_DrvDisableDriver, DrvDisableDriver),
    Hook(INDEX_DrvEnablePDEV, DrvEnablePDEV),
    Hook(INDEX_DrvResetPDEV, DrvResetPDEV),
    Hook(INDEX_DrvCompletePDEV, DrvCompletePDEV),
    Hook(INDEX_DrvDisablePDEV, DrvDisablePDEV),
    Hook(INDEX_DrvEnableSurface, DrvEnableSurface),
    Hook(INDEX_DrvDisableSurface, DrvDisableSurface),
    Hook(INDEX_DrvLineTo, DrvLineTo),
    Hook(INDEX_DrvStrokePath, DrvStrokePath),
    Hook(INDEX_DrvStrokeAndFillPath, DrvStrokeAndFillPath),
    Hook(INDEX_DrvFillPath, DrvFillPath),
    Hook(INDEX_DrvRealizeBrush, DrvRealizeBrush),
    Hook(INDEX_DrvDitherColor, DrvDitherColor),
    Hook(INDEX_DrvBitBlt, DrvBitBlt),
    Hook(INDEX_DrvStretchBlt, DrvStretchBlt),
    Hook(INDEX_DrvCopyBits, DrvCopyBits),
    Hook(INDEX_DrvPlgBlt, DrvPlgBlt),
    Hook(INDEX_DrvAlphaBlend, DrvAlphaBlend),
    Hook(INDEX_DrvGradientFill, DrvGradientFill),
    Hook(INDEX_DrvTransparentBlt, DrvTransparentBlt),
    Hook(INDEX_DrvPaint, DrvPaint),
    Hook(INDEX_DrvGetGlyphMode, DrvGetGlyphMode),
    Hook(INDEX_DrvTextOut, DrvTextOut),
    Hook(INDEX_DrvSendPage, DrvSendPage),
    Hook(INDEX_DrvStartPage, DrvStartPage),
    Hook(INDEX_DrvStartDoc, DrvStartDoc),
    Hook(INDEX_DrvEndDoc, DrvEndDoc),
    Hook(INDEX_DrvStartBanding, DrvStartBanding),
    Hook(INDEX_DrvNextBand, DrvNextBand),
    Hook(INDEX_DrvQueryPerBandInfo, DrvQueryPerBandInfo),
    Hook(INDEX_DrvEscape, DrvEscape),
}};

}  // namespace

BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) driverModule = module;
  return TRUE;
}

// The platform's loader starts a module through DllMain.
WINAPI_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return DllEntryPoint(module, reason, reserved);
}

BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < DDI_DRIVER_VERSION_NT4) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (cj < sizeof(DRVENABLEDATA) || !pded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = static_cast<ULONG>(kHooks.size());
  pded->pdrvfn = const_cast<DRVFN*>(kHooks.data());
  return TRUE;
}

VOID WINAPI DrvDisableDriver() {}

BOOL WINAPI DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = TRUE;
  return TRUE;
}
