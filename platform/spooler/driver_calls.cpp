/*
 * Loads a printer's driver UI DLL for a single call, finds one export, calls it with records built
 * from the spooler's printer and driver data, and frees the DLL when the call returns. UiModule
 * ties the load to scope. A missing printer, driver, config file or export makes Export return
 * null, and each caller then skips the call or returns its fallback. The DEVMODE helpers fall back
 * in a chain: the user's own record, then the stored printer record, then the driver's default.
 * Any of them may end empty.
 */
#include "platform/spooler/driver_calls.h"

#include <utility>

#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace korla::spooler {

namespace {

// A printer driver's UI DLL, loaded for one call and freed afterwards.
class UiModule {
 public:
  // An empty configFile leaves module_ null, so every Export on this object returns null.
  explicit UiModule(const DriverRecord& driver) {
    if (driver.configFile.empty()) return;
    const std::u16string path = DriverFilePath(driver.configFile);
    module_ = LoadLibraryW(path.c_str());
  }
  // A printer or driver that cannot be loaded falls back to a default-constructed DriverRecord
  // instead of failing the call.
  static UiModule OfPrinter(std::u16string_view printer) {
    const auto record = LoadPrinter(printer);
    const auto driver = record ? LoadDriver(record->driver) : std::nullopt;
    return UiModule(driver.value_or(DriverRecord{}));
  }
  // Taking the handle and nulling the source keeps FreeLibrary to one call per loaded module, even
  // after a move.
  UiModule(UiModule&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  ~UiModule() {
    if (module_) FreeLibrary(module_);
  }
  UiModule(const UiModule&) = delete;
  UiModule& operator=(const UiModule&) = delete;

  template <class Fn>
  Fn Export(const char* name) const {
    // GetProcAddress's result passes through void* to reach the caller's function-pointer type.
    // With no module the lookup is skipped.
    return module_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace

std::vector<BYTE> DriverDefaultDevmode(std::u16string_view printer) {
  const UiModule ui = UiModule::OfPrinter(printer);
  const auto convert = ui.Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (!convert) return {};
  // The driver takes a non-const name, so the view is copied into a writable buffer that lives
  // through both calls.
  std::u16string name(printer);
  LONG size = 0;
  // This first call has no output buffer, so it only reports the needed byte count into size.
  convert(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
  // dmSize and dmDriverExtra lie before dmFields, so a smaller buffer could not be read below.
  // Such a driver yields an empty result.
  if (size < static_cast<LONG>(offsetof(DEVMODEW, dmFields))) return {};
  std::vector<BYTE> devmode(static_cast<std::size_t>(size));
  if (!convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), &size, CDM_DRIVER_DEFAULT)) return {};
  // Keep only what the record says it holds.
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  // For example, a 300-byte buffer whose record states dmSize 220 and dmDriverExtra 8 is cut to
  // 228 bytes. The min means the buffer is never grown.
  devmode.resize(std::min<std::size_t>(devmode.size(), std::size_t{dm->dmSize} + dm->dmDriverExtra));
  return devmode;
}

std::vector<BYTE> PrinterDevmode(const PrinterRecord& printer) {
  return printer.devmode.empty() ? DriverDefaultDevmode(printer.name) : printer.devmode;
}

std::vector<BYTE> UserDevmode(const PrinterRecord& printer) {
  auto perUser = PerUserDevmode(printer.name);
  return perUser.empty() ? PrinterDevmode(printer) : perUser;
}

void CallPrinterEvent(std::u16string_view printer, INT event) {
  const UiModule ui = UiModule::OfPrinter(printer);
  if (const auto fn = ui.Export<PFN_DrvPrinterEvent>("DrvPrinterEvent")) {
    std::u16string name(printer);
    fn(name.data(), event, PRINTER_EVENT_FLAG_NO_UI, 0);
  }
}

void CallDriverEvent(const DriverRecord& driver, DWORD event) {
  const UiModule ui(driver);
  const auto fn = ui.Export<PFN_DrvDriverEvent>("DrvDriverEvent");
  if (!fn) return;
  // Each string is copied into a local because DRIVER_INFO_3W holds writable pointers, and these
  // locals outlive the call. An empty help file stays empty instead of passing through
  // DriverFilePath.
  std::u16string name = driver.name, environment(kEnvironment), driverPath = DriverFilePath(driver.driverFile),
                 dataFile = DriverFilePath(driver.dataFile), configFile = DriverFilePath(driver.configFile),
                 helpFile = driver.helpFile.empty() ? u"" : DriverFilePath(driver.helpFile), monitor = driver.monitor,
                 datatype = driver.datatype, dependent;
  // Dependent files form a double-zero list: each full path ends in a zero, and one more zero ends
  // the list. With no dependents, the list is just that final zero.
  for (const auto& f : driver.dependentFiles) dependent.append(DriverFilePath(f)).push_back(u'\0');
  dependent.push_back(u'\0');
  DRIVER_INFO_3W info{driver.version, name.data(),     environment.data(), driverPath.data(), dataFile.data(),
                      configFile.data(), helpFile.data(), dependent.data(),   monitor.data(),    datatype.data()};
  // Level 3 tells the driver that the byte pointer is a DRIVER_INFO_3W.
  fn(event, 3, reinterpret_cast<LPBYTE>(&info), 0);
}

void CallUpgradePrinter(std::u16string_view printer) {
  const UiModule ui = UiModule::OfPrinter(printer);
  if (const auto fn = ui.Export<PFN_DrvUpgradePrinter>("DrvUpgradePrinter")) {
    std::u16string name(printer), oldDirectory(kDriverFilesDir);
    // kDriverFilesDir is passed as the old driver directory.
    DRIVER_UPGRADE_INFO_1 info{name.data(), oldDirectory.data()};
    fn(1, reinterpret_cast<LPBYTE>(&info));
  }
}

bool QueryPrint(HANDLE printer, std::u16string_view printerName, std::vector<BYTE> devmode, std::u16string* reason) {
  const UiModule ui = UiModule::OfPrinter(printerName);
  const auto fn = ui.Export<PFN_DevQueryPrintEx>("DevQueryPrintEx");
  // With no DLL or no export, the job counts as printable.
  if (!fn) return true;
  HANDLE own = nullptr;
  // Without the caller's handle, the printer is opened by name for this call only and closed right
  // after the driver returns.
  if (!printer) {
    std::u16string name(printerName);
    OpenPrinterW(name.data(), &own, nullptr);
    printer = own;
  }
  WCHAR text[256] = {};
  // The record is level 1 and carries a 256-character error buffer. Its DEVMODE is null when none
  // is given, and devmode is taken by value so its bytes can go out as a writable pointer.
  DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer,
                          devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), text, 256, 0};
  const bool ok = fn(&info);
  if (own) ClosePrinter(own);
  // This forces termination even if the driver filled all 256 characters.
  text[255] = u'\0';
  // The driver's own text is used when it wrote any, else a fixed message. reason is written only
  // on refusal.
  if (!ok) *reason = text[0] ? std::u16string(text) : u"The driver cannot print the job as set up";
  return ok;
}

}  // namespace korla::spooler
