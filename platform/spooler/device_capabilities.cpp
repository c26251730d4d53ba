// DeviceCapabilitiesW: the printer's driver UI DLL answers through
// DrvDeviceCapabilities, with a handle to the printer.
#include "platform/kernel/module.h"
#include "platform/spooler/call_checks.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"

using namespace korla::spooler;

WINAPI_EXPORT int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                            const DEVMODEW* pDevMode) {
  if (!SpoolerAvailable()) return -1;
  std::u16string name = pDevice ? std::u16string(pDevice) : std::u16string();
  const auto record = LoadPrinter(name);
  const auto driver = record ? LoadDriver(record->driver) : std::nullopt;
  if (!driver) return SetLastError(record ? ERROR_UNKNOWN_PRINTER_DRIVER : ERROR_INVALID_PRINTER_NAME), -1;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return -1;
  const std::u16string path = DriverFilePath(driver->configFile);
  HMODULE module = LoadLibraryW(path.c_str());
  int answer = -1;
  if (module) {
    const auto capabilities = reinterpret_cast<PFN_DrvDeviceCapabilities>(
        reinterpret_cast<void*>(GetProcAddress(module, "DrvDeviceCapabilities")));
    if (capabilities)
      answer = static_cast<int>(capabilities(printer, name.data(), fwCapability, pOutput, const_cast<DEVMODEW*>(pDevMode)));
    FreeLibrary(module);
  }
  ClosePrinter(printer);
  return answer;
}
