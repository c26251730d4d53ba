#include "platform/spooler/printer_store.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/registry_key.h"

namespace korla::spooler {

namespace {

std::u16string DriverKeyPath(std::u16string_view name) {
  return PrintPath(u"Environments\\", kEnvironment, u"\\Drivers\\Version-3") + u"\\" + std::u16string(name);
}

}  // namespace

std::vector<std::u16string> DriverRecord::Files() const {
  std::vector<std::u16string> files;
  for (const auto* f : {&driverFile, &dataFile, &configFile, &helpFile})
    if (!f->empty()) files.push_back(*f);
  for (const auto& f : dependentFiles) files.push_back(f);
  return files;
}

std::u16string PrinterKeyPath(std::u16string_view name) { return PrintPath(u"Printers\\", name); }

std::optional<PrinterRecord> LoadPrinter(std::u16string_view name) {
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  RegistryKey key(HKEY_LOCAL_MACHINE, PrinterKeyPath(name));
  if (!key.ok()) return std::nullopt;
  PrinterRecord p;
  p.name = key.String(u"Name");
  if (p.name.empty()) p.name = std::u16string(name);
  p.share = key.String(u"Share Name");
  p.port = key.String(u"Port");
  p.driver = key.String(u"Printer Driver");
  p.comment = key.String(u"Description");
  p.location = key.String(u"Location");
  p.sepFile = key.String(u"Separator File");
  p.printProcessor = key.String(u"Print Processor");
  p.datatype = key.String(u"Datatype");
  p.parameters = key.String(u"Parameters");
  p.attributes = key.Dword(u"Attributes").value_or(0);
  p.priority = key.Dword(u"Priority").value_or(0);
  p.defaultPriority = key.Dword(u"Default Priority").value_or(0);
  p.startTime = key.Dword(u"StartTime").value_or(0);
  p.untilTime = key.Dword(u"UntilTime").value_or(0);
  p.status = key.Dword(u"Status").value_or(0);
  p.devmode = key.Binary(u"Default DevMode").value_or(std::vector<BYTE>{});
  return p;
}

LONG SavePrinter(const PrinterRecord& p) {
  RegistryKey key(HKEY_LOCAL_MACHINE, PrinterKeyPath(p.name), true);
  if (!key.ok()) return key.error();
  RegistryKey data(HKEY_LOCAL_MACHINE, PrinterKeyPath(p.name) + u"\\PrinterDriverData", true);
  if (!data.ok()) return data.error();
  key.SetString(u"Name", p.name);
  key.SetString(u"Share Name", p.share);
  key.SetString(u"Port", p.port);
  key.SetString(u"Printer Driver", p.driver);
  key.SetString(u"Description", p.comment);
  key.SetString(u"Location", p.location);
  key.SetString(u"Separator File", p.sepFile);
  key.SetString(u"Print Processor", p.printProcessor);
  key.SetString(u"Datatype", p.datatype);
  key.SetString(u"Parameters", p.parameters);
  key.SetDword(u"Attributes", p.attributes);
  key.SetDword(u"Priority", p.priority);
  key.SetDword(u"Default Priority", p.defaultPriority);
  key.SetDword(u"StartTime", p.startTime);
  key.SetDword(u"UntilTime", p.untilTime);
  key.SetDword(u"Status", p.status);
  if (p.devmode.empty()) RegDeleteValueW(key.handle(), u"Default DevMode");
  else key.SetRaw(u"Default DevMode", REG_BINARY, p.devmode.data(), static_cast<DWORD>(p.devmode.size()));
  return key.writeError();
}

std::vector<std::u16string> PrinterNames() { return RegistryKey(HKEY_LOCAL_MACHINE, PrintPath(u"Printers")).Subkeys(); }

std::vector<BYTE> PerUserDevmode(std::u16string_view printer) {
  return RegistryKey(HKEY_CURRENT_USER, kPerUserDevmodeKey).Binary(printer).value_or(std::vector<BYTE>{});
}

std::optional<DriverRecord> LoadDriver(std::u16string_view name) {
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  RegistryKey key(HKEY_LOCAL_MACHINE, DriverKeyPath(name));
  if (!key.ok()) return std::nullopt;
  DriverRecord d;
  d.version = key.Dword(u"Version").value_or(3);
  d.name = std::u16string(name);
  d.driverFile = key.String(u"Driver");
  d.dataFile = key.String(u"Data File");
  d.configFile = key.String(u"Configuration File");
  d.helpFile = key.String(u"Help File");
  d.dependentFiles = key.MultiString(u"Dependent Files");
  d.monitor = key.String(u"Monitor");
  d.datatype = key.String(u"Datatype");
  d.previousNames = key.MultiString(u"Previous Names");
  const ULONGLONG date = key.Qword(u"DriverDate").value_or(0);
  d.driverDate = {static_cast<DWORD>(date), static_cast<DWORD>(date >> 32)};
  d.driverVersion = key.Qword(u"DriverVersion").value_or(0);
  d.manufacturer = key.String(u"Manufacturer");
  d.oemUrl = key.String(u"OEM URL");
  d.hardwareId = key.String(u"HardwareID");
  d.provider = key.String(u"Provider");
  return d;
}

LONG SaveDriver(const DriverRecord& d) {
  RegistryKey key(HKEY_LOCAL_MACHINE, DriverKeyPath(d.name), true);
  if (!key.ok()) return key.error();
  key.SetDword(u"Version", d.version);
  key.SetString(u"Driver", d.driverFile);
  key.SetString(u"Data File", d.dataFile);
  key.SetString(u"Configuration File", d.configFile);
  key.SetString(u"Help File", d.helpFile);
  key.SetMultiString(u"Dependent Files", d.dependentFiles);
  key.SetString(u"Monitor", d.monitor);
  key.SetString(u"Datatype", d.datatype);
  key.SetMultiString(u"Previous Names", d.previousNames);
  key.SetQword(u"DriverDate", (ULONGLONG{d.driverDate.dwHighDateTime} << 32) | d.driverDate.dwLowDateTime);
  key.SetQword(u"DriverVersion", d.driverVersion);
  key.SetString(u"Manufacturer", d.manufacturer);
  key.SetString(u"OEM URL", d.oemUrl);
  key.SetString(u"HardwareID", d.hardwareId);
  key.SetString(u"Provider", d.provider);
  return key.writeError();
}

std::vector<std::u16string> DriverNames() {
  return RegistryKey(HKEY_LOCAL_MACHINE, PrintPath(u"Environments\\", kEnvironment, u"\\Drivers\\Version-3")).Subkeys();
}

std::u16string DriverFilePath(std::u16string_view file) {
  return std::u16string(kDriverFilesDir) + u"\\" + std::u16string(file);
}

bool MayAdminister() {
  const auto facts = machine::GetFacts();
  if (facts.administrator && facts.elevated) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace korla::spooler
