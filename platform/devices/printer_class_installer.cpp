/*
 * Does the printer class installer's work for one device. It reads the INF, requires its class to
 * be Printer, and finds the model for the matched id and that model's printer install. It then
 * copies the files not bound for the driver folder, adds the language monitor, registers the
 * driver with the spooler and, last, adds a printer on the device's port if no printer uses it.
 * The spooler is reached through a Spooler object that loads winspool.drv at run time. Each step
 * up to AddDriver returns false on failure; the results of file copies, monitor creation and
 * printer creation are not checked.
 */
#include "platform/devices/printer_class_installer.h"

#include <string>
#include <vector>

#include "platform/devices/device_tree.h"
#include "platform/devices/inf_file.h"
#include "platform/devices/registry_values.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/search_path.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace korla::devices {
namespace {

// The environment string given both to monitor registration and to driver registration.
constexpr std::u16string_view kEnvironment = u"Windows x64";
// Names the installer tries for a new printer: the model, then "(Copy N)".
constexpr int kMaxNameCopies = 99;

// The spooler as the class installer reaches it, through "winspool.drv": the
// devices area sits below the spooler and does not link it.
class Spooler {
 public:
  // The five entry points are looked up once. ok() must be checked before any call, since a
  // missing module or export leaves a null pointer. Copying is deleted so that the module is freed
  // exactly once.
  Spooler() : module_(LoadLibraryW(u"winspool.drv")) {
    addMonitor_ = Find<decltype(&AddMonitorW)>("AddMonitorW");
    addDriver_ = Find<decltype(&AddPrinterDriverW)>("AddPrinterDriverW");
    addPrinter_ = Find<decltype(&AddPrinterW)>("AddPrinterW");
    close_ = Find<decltype(&ClosePrinter)>("ClosePrinter");
    enumPrinters_ = Find<decltype(&EnumPrintersW)>("EnumPrintersW");
  }
  ~Spooler() {
    if (module_) FreeLibrary(module_);
  }
  Spooler(const Spooler&) = delete;
  Spooler& operator=(const Spooler&) = delete;

  bool ok() const { return addMonitor_ && addDriver_ && addPrinter_ && close_ && enumPrinters_; }

  // The strings are taken by value because MONITOR_INFO_2W needs non-const pointers into them.
  void AddMonitor(std::u16string name, std::u16string dll) {
    std::u16string environment(kEnvironment);
    MONITOR_INFO_2W info{name.data(), environment.data(), dll.data()};
    addMonitor_(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  }

  bool AddDriver(DRIVER_INFO_6W* info) { return addDriver_(nullptr, 6, reinterpret_cast<LPBYTE>(info)); }

  // The first call only asks for the size and the second fills the buffer. A failed enumeration
  // counts as no printer on the port, so the caller then adds one.
  bool PortHasPrinter(std::u16string_view port) {
    DWORD needed = 0, count = 0;
    enumPrinters_(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!enumPrinters_(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return false;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      if (text::EqualsNoCase(text::View(printers[i].pPortName), port)) return true;
    return false;
  }

  // A printer of the model on the port, under the first name not taken.
  void AddPrinter(std::u16string model, std::u16string port) {
    std::u16string processor = u"winprint", datatype = u"RAW";
    // Tries the model name, then "(Copy 1)" up to "(Copy 99)". It stops at the first success or at
    // any error other than a name already taken, so when all 100 names are taken no printer is
    // added.
    for (int copy = 0; copy <= kMaxNameCopies; ++copy) {
      std::u16string name = copy ? model + u" (Copy " + text::Utf8ToUtf16(std::to_string(copy)) + u")" : model;
      PRINTER_INFO_2W info{};
      info.pPrinterName = name.data();
      info.pPortName = port.data();
      info.pDriverName = model.data();
      info.pPrintProcessor = processor.data();
      info.pDatatype = datatype.data();
      if (HANDLE printer = addPrinter_(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) {
        close_(printer);
        return;
      }
      if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) return;
    }
  }

 private:
  template <class F>
  F Find(const char* name) {
    // The export is cast through void* to the typed pointer. Without a module every pointer stays
    // null, and ok() is false.
    return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

  HMODULE module_;
  decltype(&AddMonitorW) addMonitor_ = nullptr;
  decltype(&AddPrinterDriverW) addDriver_ = nullptr;
  decltype(&AddPrinterW) addPrinter_ = nullptr;
  decltype(&ClosePrinter) close_ = nullptr;
  decltype(&EnumPrintersW) enumPrinters_ = nullptr;
};

// NUL-separated names ended by an empty one.
std::u16string MultiString(const std::vector<std::u16string>& names) {
  std::u16string list;
  for (const auto& name : names) list += name + u'\0';
  return list + u'\0';
}

}  // namespace

bool InstallPrinterForDevice(std::u16string_view instanceId, std::u16string_view infPath, std::u16string_view matchedId) {
  const auto inf = ReadInf(infPath);
  if (!inf || !text::EqualsNoCase(InfClass(*inf), u"Printer")) return false;
  const auto model = InfModelFor(*inf, matchedId);
  const auto install = model ? InfPrinterInstallOf(*inf, *model) : std::nullopt;
  if (!install) return false;
  Spooler spooler;
  if (!spooler.ok()) return false;

  // Package files are read from the INF's own folder by their source names.
  const std::u16string source = kernel::FolderOf(infPath);
  const auto from = [&source](std::u16string_view name) { return source + u"\\" + std::u16string(name); };
  std::vector<std::u16string> dependent;
  // Files bound for the driver folder other than the driver, data, config and help files become
  // dependent files for the spooler. Files bound for any other known folder are copied there
  // directly, overwriting what is there. Files with no known destination are skipped.
  for (const auto& file : install->files) {
    if (file.destination == machine::kDriverDir) {
      bool named = false;
      for (const auto* own : {&install->driverFile, &install->dataFile, &install->configFile, &install->helpFile})
        named = named || text::EqualsNoCase(*own, file.name);
      if (!named) dependent.push_back(from(file.source));
    } else if (!file.destination.empty()) {
      CopyFileW(from(file.source).c_str(), (file.destination + u"\\" + file.name).c_str(), FALSE);
    }
  }
  // The monitor is added before the driver, which names it in pMonitorName.
  if (!install->monitorName.empty()) spooler.AddMonitor(install->monitorName, install->monitorDll);

  // These locals must outlive AddDriver, since DRIVER_INFO_6W holds non-const pointers into them.
  // helpFile stays empty when the INF names none.
  std::u16string name = model->description, environment(kEnvironment), driverPath = from(install->driverFile),
                 dataFile = from(install->dataFile), configFile = from(install->configFile),
                 helpFile = install->helpFile.empty() ? u"" : from(install->helpFile), dependentFiles = MultiString(dependent),
                 monitor = install->monitorName;
  // The driver is registered with the date and version the INF gives it, as the device's driver page shows them.
  const auto driverVer = InfDriverVersion(*inf).value_or(InfDriverVer{});
  DRIVER_INFO_6W driver{};
  // Version 3: the tests find the driver's files under the "3" subfolder of the driver folder.
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pEnvironment = environment.data();
  driver.pDriverPath = driverPath.data();
  driver.pDataFile = dataFile.data();
  driver.pConfigFile = configFile.data();
  driver.pHelpFile = helpFile.empty() ? nullptr : helpFile.data();
  driver.pDependentFiles = dependent.empty() ? nullptr : dependentFiles.data();
  driver.pMonitorName = monitor.empty() ? nullptr : monitor.data();
  // A missing or malformed DriverVer leaves both the date and the version at zero.
  driver.ftDriverDate = driverVer.date;
  driver.dwlDriverVersion = driverVer.version;
  if (!spooler.AddDriver(&driver)) return false;

  // With no port, or with a port some printer already uses, only the driver is added, so
  // installing again does not make a second printer. The result is true whether or not a printer
  // was added.
  const auto port = reg::ReadString(DeviceKey(instanceId) + u"\\Device Parameters", u"PortName");
  if (port && !port->empty() && !spooler.PortHasPrinter(*port)) spooler.AddPrinter(name, *port);
  return true;
}

}  // namespace korla::devices
