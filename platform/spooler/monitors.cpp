// Monitors, print processors, ports, forms, and the transceive call that
// carries port commands to a monitor.
#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/port_monitors.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/registry_key.h"
#include "platform/spooler/call_checks.h"

using namespace korla::spooler;
using korla::text::EqualsNoCase;
using korla::text::View;

namespace {

constexpr std::u16string_view kPrintProcessorDir = u"C:\\Windows\\System32\\spool\\prtprocs\\x64";

std::u16string ProcessorsKeyPath() { return PrintPath(u"Environments\\", kEnvironment, u"\\Print Processors"); }

struct Form {
  std::u16string_view name;
  LONG width, height;  // thousandths of a millimetre
};

constexpr Form kForms[] = {
    {u"Letter", 215900, 279400},     {u"Legal", 215900, 355600},        {u"Executive", 184150, 266700},
    {u"A4", 210000, 297000},         {u"A5", 148000, 210000},           {u"B5 (JIS)", 182000, 257000},
    {u"Envelope #10", 104775, 241300}, {u"Envelope DL", 110000, 220000},
};

}  // namespace

namespace korla::spooler {

std::optional<std::u16string> FindPrintProcessor(std::u16string_view name) {
  if (EqualsNoCase(name, u"WinPrint")) return std::u16string(u"WinPrint");
  for (auto& p : RegistryKey(HKEY_LOCAL_MACHINE, ProcessorsKeyPath()).Subkeys())
    if (EqualsNoCase(p, name)) return p;
  return std::nullopt;
}

}  // namespace korla::spooler

WINAPI_EXPORT BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
  if (!ReachServer(pName)) return FALSE;
  if (Level != 2) return Fail(ERROR_INVALID_LEVEL);
  const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors);
  if (!info || View(info->pName).empty() || View(info->pDLLName).empty()) return Fail(ERROR_INVALID_PARAMETER);
  if (!IsOwnEnvironment(info->pEnvironment)) return FALSE;
  if (!MayAdminister()) return FALSE;
  korla::registry::Transaction transaction;
  if (FindMonitor(View(info->pName))) return Fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  RegistryKey key(HKEY_LOCAL_MACHINE, MonitorKeyPath(View(info->pName)), true);
  LONG rc = key.ok() ? key.SetString(u"Driver", View(info->pDLLName)) : key.error();
  if (rc == ERROR_SUCCESS) rc = transaction.Commit();
  return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

WINAPI_EXPORT BOOL WINAPI DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName) {
  if (!ReachServer(pName)) return FALSE;
  if (!IsOwnEnvironment(pEnvironment)) return FALSE;
  if (!MayAdminister()) return FALSE;
  korla::registry::Transaction transaction;
  const auto monitor = FindMonitor(View(pMonitorName));
  if (!monitor) return Fail(ERROR_UNKNOWN_PRINT_MONITOR);
  if (monitor->builtIn) return Fail(ERROR_PRINT_MONITOR_IN_USE);
  for (const auto& port : PortsOf(*monitor))
    if (PortInUse(port.name)) return Fail(ERROR_PRINT_MONITOR_IN_USE);
  RegistryKey monitors(HKEY_LOCAL_MACHINE, PrintPath(u"Monitors"), true);
  LONG rc = RegDeleteTreeW(monitors.handle(), monitor->name.c_str());
  if (rc == ERROR_SUCCESS) rc = transaction.Commit();
  return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

WINAPI_EXPORT BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded,
                                        LPDWORD pcReturned) {
  if (!pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (!ReachServer(pName)) return FALSE;
  const auto monitors = Monitors();
  if (Level == 1)
    return PackList<MONITOR_INFO_1W>(pMonitor, cbBuf, pcbNeeded, pcReturned, monitors,
                                     [](InfoPacker& pk, MONITOR_INFO_1W& r, const MonitorInfo& m) { r.pName = pk.String(m.name); });
  if (Level == 2)
    return PackList<MONITOR_INFO_2W>(pMonitor, cbBuf, pcbNeeded, pcReturned, monitors,
                                     [](InfoPacker& pk, MONITOR_INFO_2W& r, const MonitorInfo& m) {
                                       r.pName = pk.String(m.name);
                                       r.pEnvironment = pk.String(kEnvironment);
                                       r.pDLLName = pk.String(m.dll);
                                     });
  return Fail(ERROR_INVALID_LEVEL);
}

WINAPI_EXPORT BOOL WINAPI AddPrintProcessorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pPathName,
                                             LPWSTR pPrintProcessorName) {
  if (!ReachServer(pName)) return FALSE;
  if (!IsOwnEnvironment(pEnvironment)) return FALSE;
  const std::u16string_view file = View(pPathName), name = View(pPrintProcessorName);
  if (file.empty() || name.empty() || name.find(u'\\') != std::u16string_view::npos) return Fail(ERROR_INVALID_PARAMETER);
  if (!MayAdminister()) return FALSE;
  // The processor's DLL must already lie in the print processor directory.
  const std::u16string path = std::u16string(kPrintProcessorDir) + u"\\" + std::u16string(file);
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return Fail(ERROR_FILE_NOT_FOUND);
  RegistryKey key(HKEY_LOCAL_MACHINE, ProcessorsKeyPath() + u"\\" + std::u16string(name), true);
  const LONG rc = key.ok() ? key.SetString(u"Driver", file) : key.error();
  return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

WINAPI_EXPORT BOOL WINAPI GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                      LPBYTE pPrintProcessorInfo, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!ReachServer(pName)) return FALSE;
  if (!IsOwnEnvironment(pEnvironment)) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  return CopyTextOut(kPrintProcessorDir, pPrintProcessorInfo, cbBuf, pcbNeeded);
}

WINAPI_EXPORT BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                                     LPDWORD pcReturned) {
  if (!pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (!ReachServer(pName)) return FALSE;
  const auto ports = Ports();
  if (Level == 1)
    return PackList<PORT_INFO_1W>(pPort, cbBuf, pcbNeeded, pcReturned, ports,
                                  [](InfoPacker& pk, PORT_INFO_1W& r, const PortInfo& p) { r.pName = pk.String(p.name); });
  if (Level == 2)
    return PackList<PORT_INFO_2W>(pPort, cbBuf, pcbNeeded, pcReturned, ports,
                                  [](InfoPacker& pk, PORT_INFO_2W& r, const PortInfo& p) {
                                    r.pPortName = pk.String(p.name);
                                    r.pMonitorName = pk.String(p.monitorName);
                                    r.pDescription = pk.String(p.description);
                                    r.fPortType = PORT_TYPE_WRITE;
                                  });
  return Fail(ERROR_INVALID_LEVEL);
}

WINAPI_EXPORT BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                     LPDWORD pcReturned) {
  if (!pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (!LookupHandle(hPrinter)) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  const std::vector<Form> forms(std::begin(kForms), std::end(kForms));
  return PackList<FORM_INFO_1W>(pForm, cbBuf, pcbNeeded, pcReturned, forms,
                                [](InfoPacker& pk, FORM_INFO_1W& r, const Form& f) {
                                  r.Flags = FORM_BUILTIN;
                                  r.pName = pk.String(f.name);
                                  r.Size = {f.width, f.height};
                                  r.ImageableArea = {0, 0, f.width, f.height};
                                });
}

WINAPI_EXPORT BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                                   PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  const auto state = LookupHandle(hXcv);
  if (!state) return FALSE;
  if (state->kind != PrinterHandle::Kind::XcvMonitor && state->kind != PrinterHandle::Kind::XcvPort)
    return Fail(ERROR_INVALID_HANDLE);
  if (!pszDataName || !pcbOutputNeeded || !pdwStatus || (cbInputData && !pInputData) || (cbOutputData && !pOutputData))
    return Fail(ERROR_INVALID_PARAMETER);
  korla::registry::Transaction transaction;
  std::optional<MonitorInfo> monitor;
  if (state->kind == PrinterHandle::Kind::XcvMonitor) {
    monitor = FindMonitor(state->name);
  } else if (const auto port = FindPort(state->name)) {
    monitor = FindMonitor(port->monitor);
  }
  if (!monitor) return Fail(state->kind == PrinterHandle::Kind::XcvMonitor ? ERROR_UNKNOWN_PRINT_MONITOR : ERROR_UNKNOWN_PORT);
  *pdwStatus = MonitorXcv(*monitor, View(pszDataName), {pInputData, cbInputData}, {pOutputData, cbOutputData},
                          pcbOutputNeeded);
  if (*pdwStatus == ERROR_SUCCESS) {
    const LONG rc = transaction.Commit();
    if (rc != ERROR_SUCCESS) *pdwStatus = static_cast<DWORD>(rc);
  }
  return TRUE;
}
