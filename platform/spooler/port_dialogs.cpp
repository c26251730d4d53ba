// AddPortW, ConfigurePortW and DeletePortW: the spooler asks the monitor for
// its user-interface DLL, loads it and runs the dialog's entry point.
#include <array>

#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/spooler/call_checks.h"
#include "platform/spooler/monitor_ui.h"
#include "platform/spooler/port_monitors.h"
#include "platform/spooler/winspool.h"

using namespace korla::spooler;
using korla::text::View;

namespace {

// Runs `call` with the monitor's MONITORUI table; FALSE with the last error
// when the monitor has no UI DLL or the DLL has no table.
template <class Call>
BOOL WithMonitorUi(const MonitorInfo& monitor, Call call) {
  std::array<WCHAR, MAX_PATH> dll{};
  DWORD needed = 0;
  if (MonitorXcv(monitor, u"MonitorUI", {}, {reinterpret_cast<BYTE*>(dll.data()), sizeof dll - sizeof(WCHAR)}, &needed) !=
      ERROR_SUCCESS)
    return Fail(ERROR_NOT_SUPPORTED);
  HMODULE module = LoadLibraryW(dll.data());
  if (!module) return FALSE;
  const auto initialize = reinterpret_cast<PFN_InitializePrintMonitorUI>(
      reinterpret_cast<void*>(GetProcAddress(module, "InitializePrintMonitorUI")));
  const MONITORUI* ui = initialize ? initialize() : nullptr;
  BOOL result = FALSE;
  DWORD error = ERROR_PROC_NOT_FOUND;
  if (ui && ui->dwMonitorUISize >= sizeof(MONITORUI)) {
    SetLastError(ERROR_SUCCESS);
    result = call(*ui);
    error = GetLastError();
  }
  FreeLibrary(module);
  SetLastError(error);
  return result;
}

std::optional<MonitorInfo> MonitorOfPort(LPCWSTR port) {
  const auto found = FindPort(View(port));
  if (!found) return Fail(ERROR_UNKNOWN_PORT), std::nullopt;
  return FindMonitor(found->monitor);
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName) {
  if (!ReachServer(pName)) return FALSE;
  if (!MayAdminister()) return FALSE;
  const auto monitor = FindMonitor(View(pMonitorName));
  if (!monitor) return Fail(ERROR_UNKNOWN_PRINT_MONITOR);
  return WithMonitorUi(*monitor, [&](const MONITORUI& ui) {
    PWSTR added = nullptr;
    const BOOL ok = ui.pfnAddPortUI(pName, hWnd, pMonitorName, &added);
    if (added) GlobalFree(added);
    return ok;
  });
}

WINAPI_EXPORT BOOL WINAPI ConfigurePortW(LPWSTR pName, HWND hWnd, LPWSTR pPortName) {
  if (!ReachServer(pName)) return FALSE;
  const auto monitor = MonitorOfPort(pPortName);
  if (!monitor) return FALSE;
  return WithMonitorUi(*monitor, [&](const MONITORUI& ui) { return ui.pfnConfigurePortUI(pName, hWnd, pPortName); });
}

WINAPI_EXPORT BOOL WINAPI DeletePortW(LPWSTR pName, HWND hWnd, LPWSTR pPortName) {
  if (!ReachServer(pName)) return FALSE;
  if (!MayAdminister()) return FALSE;
  const auto monitor = MonitorOfPort(pPortName);
  if (!monitor) return FALSE;
  return WithMonitorUi(*monitor, [&](const MONITORUI& ui) { return ui.pfnDeletePortUI(pName, hWnd, pPortName); });
}
