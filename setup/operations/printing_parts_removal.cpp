#include "setup/operations/printing_parts_removal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/configured_file_removal.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/service_handle.h"
#include "setup/operations/setup_config.h"

namespace setup {

namespace {

constexpr DWORD kDriverPauseMs = 300;
constexpr DWORD kRestartPauseMs = 500;
constexpr DWORD kServiceWaitLimitMs = 30000;
constexpr std::size_t kMonitorNameChars = 259;

// Reads the status and sleeps its wait hint while it shows `pending`, for
// 30 seconds at most; true once a read before the sleep shows `wanted`.
bool WaitForState(SC_HANDLE service, SERVICE_STATUS* status, DWORD pending, DWORD wanted) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (!QueryServiceStatus(service, status)) return false;
    if (status->dwCurrentState == wanted) return true;
    const DWORD waited = GetTickCount() - start;
    if (status->dwCurrentState != pending || waited >= kServiceWaitLimitMs) return false;
    Sleep(std::min<DWORD>(status->dwWaitHint, kServiceWaitLimitMs - waited));
  }
}

std::u16string MonitorName(LPCWSTR xpath) { return ConfigText(xpath).substr(0, kMonitorNameChars); }

void DeleteDriver(const std::u16string& name) {
  std::u16string driver = name;
  DeletePrinterDriverExW(nullptr, nullptr, driver.data(), DPD_DELETE_UNUSED_FILES, 0);
}

void DeleteMonitor(const std::u16string& name) {
  if (name.empty()) return;
  std::u16string monitor = name;
  DeleteMonitorW(nullptr, nullptr, monitor.data());
}

// Stops the spooler and waits; true once it reads stopped.
bool Stop(SC_HANDLE spooler, SERVICE_STATUS* status) {
  return ControlService(spooler, SERVICE_CONTROL_STOP, status) && WaitForState(spooler, status, SERVICE_STOP_PENDING, SERVICE_STOPPED);
}

// Starts the spooler and waits; true once it reads running.
bool Start(SC_HANDLE spooler, SERVICE_STATUS* status) {
  return StartServiceW(spooler, 0, nullptr) && WaitForState(spooler, status, SERVICE_START_PENDING, SERVICE_RUNNING);
}

}  // namespace

void UninstallPrintingParts() {
  WCHAR style[16] = {};
  GetCopyFilesStyle(style, std::size(style));
  ConfigList models;
  GetConfigList(paths::kModelInfo, "type", models);
  const std::u16string languageMonitor = MonitorName(paths::kLanguageMonitor);
  const std::u16string portMonitor = MonitorName(paths::kTcpMonitor);

  const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE));
  if (!manager.get()) return;
  const ServiceHandle spooler(OpenServiceW(manager.get(), u"spooler", SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  if (!spooler.get() || !QueryServiceStatus(spooler.get(), &status)) return;

  // Nothing goes unless the spooler shows it will stop: then it is started
  // again for the drivers and monitors, which it removes only while it runs,
  // and stopped once more for its files.
  if (status.dwCurrentState == SERVICE_RUNNING && Stop(spooler.get(), &status) && Start(spooler.get(), &status)) {
    for (const ConfigEntry& model : models) {
      Sleep(kDriverPauseMs);
      const std::u16string fax = ConfigTextById(paths::kFaxModel, model.szText);
      if (!fax.empty()) DeleteDriver(fax);
      Sleep(kDriverPauseMs);
      DeleteDriver(model.szText);
    }
    DeleteMonitor(portMonitor);
    DeleteMonitor(languageMonitor);
    if (Stop(spooler.get(), &status)) {
      DeleteCopyGroupFiles(style, u"/x64", 100, 70);
      DeleteCopyGroupFiles(style, u"/Common", 0, 50);
    }
  }
  Sleep(kRestartPauseMs);
  if (status.dwCurrentState != SERVICE_STOPPED) return;
  Start(spooler.get(), &status);
}

}  // namespace setup
