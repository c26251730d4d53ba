// Printers: add, delete, read, change, enumerate, and the default printer.
#include <algorithm>
#include <iterator>

#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/connections.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/port_monitors.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/registry_key.h"
#include "platform/spooler/call_checks.h"

using namespace korla::spooler;
using korla::text::EqualsNoCase;
using korla::text::View;

namespace {

constexpr std::u16string_view kWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr std::size_t kMaxPrinterName = 220;
constexpr DWORD kDeleteAccess = 0x00010000;

bool IsValidPrinterName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxPrinterName && name.find_first_of(u"\\,!") == std::u16string_view::npos;
}

bool IsKnownDatatype(std::u16string_view datatype) {
  return datatype.empty() || EqualsNoCase(datatype, u"RAW") || EqualsNoCase(datatype, u"NT EMF 1.008") ||
         EqualsNoCase(datatype, u"TEXT");
}

// Checks the parts a printer refers to: its driver, ports and print processor.
bool CheckParts(const PrinterRecord& p) {
  if (!LoadDriver(p.driver)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  std::u16string_view ports = p.port;
  if (ports.empty()) return Fail(ERROR_UNKNOWN_PORT);
  while (!ports.empty()) {
    const std::size_t cut = ports.find(u',');
    if (!FindPort(ports.substr(0, cut))) return Fail(ERROR_UNKNOWN_PORT);
    ports = cut == std::u16string_view::npos ? std::u16string_view() : ports.substr(cut + 1);
  }
  if (!p.printProcessor.empty() && !FindPrintProcessor(p.printProcessor)) return Fail(ERROR_UNKNOWN_PRINTPROCESSOR);
  if (!IsKnownDatatype(p.datatype)) return Fail(ERROR_INVALID_DATATYPE);
  return true;
}

PrinterRecord FromInfo2(const PRINTER_INFO_2W& info) {
  PrinterRecord p;
  p.name = View(info.pPrinterName);
  p.share = View(info.pShareName);
  p.port = View(info.pPortName);
  p.driver = View(info.pDriverName);
  p.comment = View(info.pComment);
  p.location = View(info.pLocation);
  p.sepFile = View(info.pSepFile);
  p.printProcessor = View(info.pPrintProcessor);
  p.datatype = View(info.pDatatype);
  p.parameters = View(info.pParameters);
  p.attributes = (info.Attributes & ~PRINTER_ATTRIBUTE_NETWORK) | PRINTER_ATTRIBUTE_LOCAL;
  p.priority = info.Priority;
  p.defaultPriority = info.DefaultPriority;
  p.startTime = info.StartTime;
  p.untilTime = info.UntilTime;
  p.devmode = DevmodeBytes(info.pDevMode);
  return p;
}

std::u16string DefaultPrinterName() {
  const std::u16string device = RegistryKey(HKEY_CURRENT_USER, kWindowsKey).String(u"Device");
  return device.substr(0, device.find(u','));
}

DWORD JobCount(const PrinterRecord& p) { return static_cast<DWORD>(Jobs(p.queue.empty() ? p.name : p.queue).size()); }

LPWSTR ServerName(InfoPacker& pk, const PrinterRecord& p) { return p.server.empty() ? nullptr : pk.String(p.server); }

void Fill(InfoPacker& pk, PRINTER_INFO_1W& r, const PrinterRecord& p) {
  r.Flags = PRINTER_ENUM_ICON8;
  r.pDescription = pk.String(p.name + u"," + p.driver + u"," + p.location);
  r.pName = pk.String(p.name);
  r.pComment = pk.String(p.comment);
}

void Fill(InfoPacker& pk, PRINTER_INFO_2W& r, const PrinterRecord& p) {
  r.pServerName = ServerName(pk, p);
  r.pPrinterName = pk.String(p.name);
  r.pShareName = pk.String(p.share);
  r.pPortName = pk.String(p.port);
  r.pDriverName = pk.String(p.driver);
  r.pComment = pk.String(p.comment);
  r.pLocation = pk.String(p.location);
  r.pDevMode = static_cast<LPDEVMODEW>(pk.Bytes(PrinterDevmode(p)));
  r.pSepFile = pk.String(p.sepFile);
  r.pPrintProcessor = pk.String(p.printProcessor);
  r.pDatatype = pk.String(p.datatype);
  r.pParameters = pk.String(p.parameters);
  r.Attributes = p.attributes;
  r.Priority = p.priority;
  r.DefaultPriority = p.defaultPriority;
  r.StartTime = p.startTime;
  r.UntilTime = p.untilTime;
  r.Status = p.status;
  r.cJobs = JobCount(p);
}

void Fill(InfoPacker& pk, PRINTER_INFO_4W& r, const PrinterRecord& p) {
  r.pPrinterName = pk.String(p.name);
  r.pServerName = ServerName(pk, p);
  r.Attributes = p.attributes;
}

template <class T>
BOOL PackPrinters(const std::vector<PrinterRecord>& printers, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
                  LPDWORD returned) {
  return PackList<T>(buffer, cbBuf, needed, returned, printers,
                     [](InfoPacker& pk, T& r, const PrinterRecord& p) { Fill(pk, r, p); });
}

std::vector<PrinterRecord> LocalPrinters() {
  std::vector<PrinterRecord> list;
  for (const auto& name : PrinterNames())
    if (auto p = LoadPrinter(name)) list.push_back(std::move(*p));
  return list;
}

std::vector<PrinterRecord> ConnectedPrinters() {
  std::vector<PrinterRecord> list;
  for (const auto& connection : Connections())
    if (auto p = ConnectionPrinter(connection)) list.push_back(std::move(*p));
  return list;
}

}  // namespace

WINAPI_EXPORT HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (!ReachServer(pName)) return nullptr;
  if (Level != 2) return SetLastError(ERROR_INVALID_LEVEL), nullptr;
  if (!pPrinter) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  if (!MayAdminister()) return nullptr;
  PrinterRecord printer = FromInfo2(*reinterpret_cast<PRINTER_INFO_2W*>(pPrinter));
  if (!IsValidPrinterName(printer.name)) return SetLastError(ERROR_INVALID_PRINTER_NAME), nullptr;
  if (printer.printProcessor.empty()) printer.printProcessor = u"WinPrint";
  if (printer.datatype.empty()) printer.datatype = u"RAW";
  {
    korla::registry::Transaction transaction;
    if (LoadPrinter(printer.name)) return SetLastError(ERROR_PRINTER_ALREADY_EXISTS), nullptr;
    if (!CheckParts(printer)) return nullptr;
    LONG rc = SavePrinter(printer);
    if (rc == ERROR_SUCCESS) rc = transaction.Commit();
    if (rc != ERROR_SUCCESS) return SetLastError(rc), nullptr;
  }
  if (printer.devmode.empty()) {
    printer.devmode = DriverDefaultDevmode(printer.name);
    if (!printer.devmode.empty()) {
      RegistryKey key(HKEY_LOCAL_MACHINE, PrinterKeyPath(printer.name), true);
      key.SetRaw(u"Default DevMode", REG_BINARY, printer.devmode.data(), static_cast<DWORD>(printer.devmode.size()));
    }
  }
  CallPrinterEvent(printer.name, PRINTER_EVENT_INITIALIZE);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  OpenPrinterW(printer.name.data(), &handle, &defaults);
  return handle;
}

WINAPI_EXPORT BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  if (!(state->access & (PRINTER_ACCESS_ADMINISTER | kDeleteAccess))) return Fail(ERROR_ACCESS_DENIED);
  if (!LoadPrinter(state->name)) return Fail(ERROR_INVALID_PRINTER_NAME);
  CallPrinterEvent(state->name, PRINTER_EVENT_DELETE);
  {
    korla::registry::Transaction transaction;
    RegistryKey printers(HKEY_LOCAL_MACHINE, PrintPath(u"Printers"), true);
    LONG rc = RegDeleteTreeW(printers.handle(), state->name.c_str());
    if (rc == ERROR_SUCCESS) rc = transaction.Commit();
    if (rc != ERROR_SUCCESS) return Fail(rc);
  }
  for (const auto& job : Jobs(state->name)) DeleteJob(job.id);
  if (EqualsNoCase(DefaultPrinterName(), state->name)) {
    RegistryKey key(HKEY_CURRENT_USER, kWindowsKey, true);
    if (key.ok()) RegDeleteValueW(key.handle(), u"Device");
  }
  // The user's own settings for the printer go with it: a printer added
  // later under the same name starts from its own defaults.
  HKEY perUser = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, std::u16string(kPerUserDevmodeKey).c_str(), 0, KEY_SET_VALUE, &perUser) == ERROR_SUCCESS) {
    RegDeleteValueW(perUser, state->name.c_str());
    RegCloseKey(perUser);
  }
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  const auto connection = state->connection.empty() ? std::nullopt : FindConnection(state->connection);
  auto printer = connection ? ConnectionPrinter(*connection) : LoadPrinter(state->name);
  if (!printer) return Fail(ERROR_INVALID_PRINTER_NAME);
  const std::vector<PrinterRecord> one{*printer};
  switch (Level) {
    case 1: return PackPrinters<PRINTER_INFO_1W>(one, pPrinter, cbBuf, pcbNeeded, nullptr);
    case 2: return PackPrinters<PRINTER_INFO_2W>(one, pPrinter, cbBuf, pcbNeeded, nullptr);
    case 4: return PackPrinters<PRINTER_INFO_4W>(one, pPrinter, cbBuf, pcbNeeded, nullptr);
    case 8:
    case 9: {
      const std::vector<BYTE> devmode = Level == 8 ? PrinterDevmode(*printer) : PerUserDevmode(printer->name);
      return PackRecord<PRINTER_INFO_8W>(pPrinter, cbBuf, pcbNeeded, [&](InfoPacker& pk, PRINTER_INFO_8W& r) {
        r.pDevMode = static_cast<LPDEVMODEW>(pk.Bytes(devmode));
      });
    }
    default: return Fail(ERROR_INVALID_LEVEL);
  }
}

WINAPI_EXPORT BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  if (Level != 0 && Command != 0) return Fail(ERROR_INVALID_PARAMETER);
  if (Level == 9) {
    // The user's own settings live in the user's hive.
    RegistryKey key(HKEY_CURRENT_USER, kPerUserDevmodeKey, true);
    const auto* info = reinterpret_cast<PRINTER_INFO_8W*>(pPrinter);
    if (!info) return Fail(ERROR_INVALID_PARAMETER);
    const auto devmode = DevmodeBytes(info->pDevMode);
    const LONG rc = devmode.empty() ? RegDeleteValueW(key.handle(), state->name.c_str())
                                    : key.SetRaw(state->name, REG_BINARY, devmode.data(), static_cast<DWORD>(devmode.size()));
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? TRUE : Fail(rc);
  }
  if (Level != 0 && Level != 2 && Level != 8) return Fail(ERROR_INVALID_LEVEL);
  if (!(state->access & PRINTER_ACCESS_ADMINISTER)) return Fail(ERROR_ACCESS_DENIED);
  if (Level != 0 && !pPrinter) return Fail(ERROR_INVALID_PARAMETER);
  korla::registry::Transaction transaction;
  auto printer = LoadPrinter(state->name);
  if (!printer) return Fail(ERROR_INVALID_PRINTER_NAME);
  if (Level == 0) {
    if (Command == PRINTER_CONTROL_PAUSE) printer->status |= PRINTER_STATUS_PAUSED;
    else if (Command == PRINTER_CONTROL_RESUME) printer->status &= ~PRINTER_STATUS_PAUSED;
    else if (Command == PRINTER_CONTROL_PURGE) {
      for (const auto& job : Jobs(printer->name)) DeleteJob(job.id);
    } else return Fail(ERROR_INVALID_PRINTER_COMMAND);
  } else if (Level == 8) {
    printer->devmode = DevmodeBytes(reinterpret_cast<PRINTER_INFO_8W*>(pPrinter)->pDevMode);
  } else {
    PrinterRecord changed = FromInfo2(*reinterpret_cast<PRINTER_INFO_2W*>(pPrinter));
    // Renaming is not offered; the name given must be the printer's.
    if (!changed.name.empty() && !EqualsNoCase(changed.name, printer->name)) return Fail(ERROR_INVALID_PRINTER_NAME);
    changed.name = printer->name;
    changed.status = printer->status;
    if (changed.devmode.empty()) changed.devmode = printer->devmode;
    if (!CheckParts(changed)) return FALSE;
    *printer = changed;
  }
  LONG rc = SavePrinter(*printer);
  if (rc == ERROR_SUCCESS) rc = transaction.Commit();
  if (rc != ERROR_SUCCESS) return Fail(rc);
  // A resumed printer prints what waited, once its state is written.
  if (Level == 0 && Command == PRINTER_CONTROL_RESUME) DeliverWaitingJobs(printer->name);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                        LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (Level != 1 && Level != 2 && Level != 4) return Fail(ERROR_INVALID_LEVEL);
  if (!ReachServer(Name)) return FALSE;
  // Local printers answer every flag but PRINTER_ENUM_CONNECTIONS, the user's connections.
  std::vector<PrinterRecord> printers;
  if (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME | PRINTER_ENUM_DEFAULT)) printers = LocalPrinters();
  if (Flags & PRINTER_ENUM_CONNECTIONS) std::ranges::move(ConnectedPrinters(), std::back_inserter(printers));
  if (Flags == PRINTER_ENUM_DEFAULT) {
    const std::u16string name = DefaultPrinterName();
    std::erase_if(printers, [&](const PrinterRecord& p) { return !EqualsNoCase(p.name, name); });
  }
  switch (Level) {
    case 1: return PackPrinters<PRINTER_INFO_1W>(printers, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
    case 2: return PackPrinters<PRINTER_INFO_2W>(printers, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
    default: return PackPrinters<PRINTER_INFO_4W>(printers, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
  }
}

WINAPI_EXPORT BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer) {
  if (!SpoolerAvailable()) return FALSE;
  if (!pcchBuffer) return Fail(ERROR_INVALID_PARAMETER);
  const auto printer = LoadPrinter(DefaultPrinterName());
  if (!printer) return Fail(ERROR_FILE_NOT_FOUND);
  const DWORD needed = static_cast<DWORD>(printer->name.size() + 1);
  if (!pszBuffer || *pcchBuffer < needed) {
    *pcchBuffer = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::copy(printer->name.begin(), printer->name.end(), pszBuffer);
  pszBuffer[printer->name.size()] = u'\0';
  *pcchBuffer = needed;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetDefaultPrinterW(LPCWSTR pszPrinter) {
  if (!SpoolerAvailable()) return FALSE;
  std::optional<PrinterRecord> printer;
  if (View(pszPrinter).empty()) {
    // No name: keep a default that exists, else take the first printer.
    if (LoadPrinter(DefaultPrinterName())) return TRUE;
    const auto names = PrinterNames();
    if (names.empty()) return Fail(ERROR_INVALID_PRINTER_NAME);
    printer = LoadPrinter(names.front());
  } else {
    printer = LoadPrinter(View(pszPrinter));
  }
  if (!printer) return Fail(ERROR_INVALID_PRINTER_NAME);
  RegistryKey key(HKEY_CURRENT_USER, kWindowsKey, true);
  const LONG rc = key.SetString(u"Device", printer->name + u",winspool," + printer->port);
  return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}
