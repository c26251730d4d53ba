// OpenPrinterW, OpenPrinter2W, ResetPrinterW and ClosePrinter.
#include "platform/spooler/printer_handle.h"

#include <map>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/spooler/call_checks.h"
#include "platform/spooler/connections.h"
#include "platform/spooler/port_monitors.h"
#include "platform/spooler/printer_store.h"

namespace korla::spooler {

namespace {

constexpr ACCESS_MASK kMaximumAllowed = 0x02000000;
constexpr ACCESS_MASK kGenericAll = 0x10000000;
constexpr ACCESS_MASK kGenericExecute = 0x20000000;
constexpr ACCESS_MASK kGenericWrite = 0x40000000;
constexpr ACCESS_MASK kGenericRead = 0x80000000;

std::mutex g_mutex;
std::map<ULONG_PTR, std::shared_ptr<PrinterHandle>> g_handles;
ULONG_PTR g_next = 0x5000;

HANDLE Insert(std::shared_ptr<PrinterHandle> state) {
  std::lock_guard lock(g_mutex);
  const ULONG_PTR value = g_next;
  g_next += 8;
  g_handles[value] = std::move(state);
  return reinterpret_cast<HANDLE>(value);
}

// The rights asked for, generic rights mapped; an administrator's MAXIMUM_ALLOWED is all.
ACCESS_MASK MapAccess(ACCESS_MASK asked, bool server) {
  const ACCESS_MASK all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  const ACCESS_MASK use = server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  ACCESS_MASK mapped = asked & ~(kMaximumAllowed | kGenericAll | kGenericExecute | kGenericWrite | kGenericRead);
  if (asked & kGenericAll) mapped |= all;
  if (asked & (kGenericExecute | kGenericWrite | kGenericRead)) mapped |= use;
  if (asked & kMaximumAllowed) {
    const auto facts = machine::GetFacts();
    mapped |= facts.administrator && facts.elevated ? all : use;
  }
  return mapped ? mapped : use;
}

bool NeedsAdministrator(ACCESS_MASK access) {
  return access & (SERVER_ACCESS_ADMINISTER | PRINTER_ACCESS_ADMINISTER | STANDARD_RIGHTS_REQUIRED);
}

constexpr std::u16string_view kXcvMonitor = u",XcvMonitor ";
constexpr std::u16string_view kXcvPort = u",XcvPort ";

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && text::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

BOOL Open(LPCWSTR printerName, HANDLE* handle, const PRINTER_DEFAULTSW* defaults) {
  if (!handle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *handle = nullptr;
  if (!SpoolerAvailable()) return FALSE;
  auto state = std::make_shared<PrinterHandle>();
  std::u16string_view name = text::View(printerName);
  const auto connection = FindConnection(name);
  // "\\server\name" names this machine's printers too; "\\server" alone is the server.
  if (connection) {
    name = connection->queue;
    state->connection = connection->path;
  } else if (name.starts_with(u"\\\\")) {
    const std::size_t cut = name.find(u'\\', 2);
    name = cut == std::u16string_view::npos ? std::u16string_view() : name.substr(cut + 1);
  }
  const ACCESS_MASK asked = defaults ? defaults->DesiredAccess : 0;
  if (name.empty()) {
    state->kind = PrinterHandle::Kind::Server;
  } else if (StartsWith(name, kXcvMonitor)) {
    state->kind = PrinterHandle::Kind::XcvMonitor;
    const auto monitor = FindMonitor(name.substr(kXcvMonitor.size()));
    if (!monitor) {
      SetLastError(ERROR_UNKNOWN_PRINT_MONITOR);
      return FALSE;
    }
    state->name = monitor->name;
  } else if (StartsWith(name, kXcvPort)) {
    state->kind = PrinterHandle::Kind::XcvPort;
    const auto port = FindPort(name.substr(kXcvPort.size()));
    if (!port) {
      SetLastError(ERROR_UNKNOWN_PORT);
      return FALSE;
    }
    state->name = port->name;
  } else {
    state->kind = PrinterHandle::Kind::Printer;
    const auto printer = LoadPrinter(name);
    if (!printer) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    state->name = printer->name;
    if (defaults && defaults->pDatatype) state->datatype = defaults->pDatatype;
    if (defaults) state->devmode = DevmodeBytes(defaults->pDevMode);
  }
  state->access = MapAccess(asked, state->kind != PrinterHandle::Kind::Printer);
  if (NeedsAdministrator(state->access) && !MayAdminister()) return FALSE;
  *handle = Insert(std::move(state));
  return TRUE;
}

}  // namespace

std::shared_ptr<PrinterHandle> LookupHandle(HANDLE handle) {
  if (!SpoolerAvailable()) return nullptr;
  std::lock_guard lock(g_mutex);
  const auto it = g_handles.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == g_handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE handle) {
  auto state = LookupHandle(handle);
  if (state && state->kind != PrinterHandle::Kind::Printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return state;
}

std::vector<BYTE> DevmodeBytes(const DEVMODEW* devmode) {
  if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFields)) return {};
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

}  // namespace korla::spooler

using namespace korla::spooler;

WINAPI_EXPORT BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  return Open(pPrinterName, phPrinter, pDefault);
}

WINAPI_EXPORT BOOL WINAPI OpenPrinter2W(LPCWSTR pPrinterName, HANDLE* phPrinter, PPRINTER_DEFAULTSW pDefault,
                                        PPRINTER_OPTIONSW) {
  return Open(pPrinterName, phPrinter, pDefault);
}

WINAPI_EXPORT BOOL WINAPI ResetPrinterW(HANDLE hPrinter, LPPRINTER_DEFAULTSW pDefault) {
  const auto state = LookupPrinter(hPrinter);
  if (!state) return FALSE;
  if (!pDefault) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(state->mutex);
  if (pDefault->pDatatype) state->datatype = pDefault->pDatatype;
  if (pDefault->pDevMode) state->devmode = DevmodeBytes(pDefault->pDevMode);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  std::shared_ptr<PrinterHandle> state;
  {
    std::lock_guard lock(g_mutex);
    const auto it = g_handles.find(reinterpret_cast<ULONG_PTR>(hPrinter));
    if (it == g_handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    state = std::move(it->second);
    g_handles.erase(it);
  }
  // A document left open is ended, as the spooler does for a closed handle.
  std::lock_guard lock(state->mutex);
  if (state->job) EndDocument(*state);
  return TRUE;
}
