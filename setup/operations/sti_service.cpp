#include <algorithm>
#include <memory>

#include "platform/win32.h"
#include "setup/operations/service_handle.h"
#include "setup/operations/system_operations.h"

namespace {

constexpr LPCWSTR kStiService = u"stisvc";
constexpr DWORD kStopLimitMs = 3000;
// A start is waited for 30 s at most, as the spooler's are.
constexpr DWORD kStartLimitMs = 30000;

using setup::ServiceHandle;

bool ReadStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) {
  DWORD needed = 0;
  return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status, &needed);
}

// An operation's clock: every wait ends by the limit, whatever wait hint or
// checkpoint a service reports.
class Deadline {
 public:
  explicit Deadline(DWORD limitMs) : start_(GetTickCount()), limit_(limitMs) {}
  bool Passed() const { return Elapsed() >= limit_; }
  void SleepAtMost(DWORD ms) const { Sleep(std::min(ms, Passed() ? 0 : limit_ - Elapsed())); }

 private:
  DWORD Elapsed() const { return GetTickCount() - start_; }
  DWORD start_;
  DWORD limit_;
};

// Waits for a service to read stopped; false when a read fails or time is up.
bool WaitForStopped(SC_HANDLE service, DWORD waitHint, const Deadline& deadline) {
  for (;;) {
    deadline.SleepAtMost(waitHint);
    SERVICE_STATUS_PROCESS status{};
    if (!ReadStatus(service, status)) return false;
    if (status.dwCurrentState == SERVICE_STOPPED) return true;
    if (deadline.Passed()) return false;
    waitHint = status.dwWaitHint;
  }
}

bool StopActiveDependants(SC_HANDLE service, const Deadline& deadline) {
  DWORD needed = 0;
  DWORD count = 0;
  if (EnumDependentServicesW(service, SERVICE_ACTIVE, nullptr, 0, &needed, &count)) return true;
  if (GetLastError() != ERROR_MORE_DATA) return false;
  auto buffer = std::make_unique_for_overwrite<BYTE[]>(needed);
  auto* dependants = reinterpret_cast<LPENUM_SERVICE_STATUSW>(buffer.get());
  if (!EnumDependentServicesW(service, SERVICE_ACTIVE, dependants, needed, &needed, &count)) return false;
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  for (DWORD i = 0; i < count; ++i) {
    ServiceHandle dependant(OpenServiceW(manager.get(), dependants[i].lpServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS));
    SERVICE_STATUS status{};
    if (!dependant || !ControlService(dependant.get(), SERVICE_CONTROL_STOP, &status)) return false;
    if (status.dwCurrentState != SERVICE_STOPPED && !WaitForStopped(dependant.get(), status.dwWaitHint, deadline)) return false;
  }
  return true;
}

// Waits while a service starts: a tenth of its wait hint at a time (1 to 10
// seconds), as long as its checkpoint keeps growing within each wait hint,
// and 30 seconds in all.
void WaitWhileStartPending(SC_HANDLE service) {
  const Deadline deadline(kStartLimitMs);
  SERVICE_STATUS_PROCESS status{};
  if (!ReadStatus(service, status)) return;
  DWORD start = GetTickCount();
  DWORD checkpoint = status.dwCheckPoint;
  while (status.dwCurrentState == SERVICE_START_PENDING && !deadline.Passed()) {
    deadline.SleepAtMost(std::clamp<DWORD>(status.dwWaitHint / 10, 1000, 10000));
    if (!ReadStatus(service, status)) return;
    if (status.dwCheckPoint > checkpoint) {
      start = GetTickCount();
      checkpoint = status.dwCheckPoint;
    } else if (GetTickCount() - start > status.dwWaitHint) {
      return;
    }
  }
}

}  // namespace

void StopStiService(LPCWSTR, DWORD, DWORD) {
  const Deadline deadline(kStopLimitMs);
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return;
  ServiceHandle service(OpenServiceW(manager.get(), kStiService, SERVICE_STOP | SERVICE_ENUMERATE_DEPENDENTS | SERVICE_QUERY_STATUS));
  SERVICE_STATUS_PROCESS status{};
  if (!service || !ReadStatus(service.get(), status) || status.dwCurrentState == SERVICE_STOPPED) return;
  // A stop already under way is waited for; when it ends without the
  // service stopped, its dependants and the service are stopped as below.
  while (status.dwCurrentState == SERVICE_STOP_PENDING) {
    deadline.SleepAtMost(status.dwWaitHint);
    if (!ReadStatus(service.get(), status) || status.dwCurrentState == SERVICE_STOPPED || deadline.Passed()) return;
  }
  if (!StopActiveDependants(service.get(), deadline)) return;
  SERVICE_STATUS stopped{};
  if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &stopped)) return;
  if (stopped.dwCurrentState != SERVICE_STOPPED) WaitForStopped(service.get(), stopped.dwWaitHint, deadline);
}

void StartStiService(LPCWSTR) {
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return;
  ServiceHandle service(OpenServiceW(manager.get(), kStiService, SERVICE_ALL_ACCESS));
  if (!service) return;
  if (!StartServiceW(service.get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) return;
  WaitWhileStartPending(service.get());
}

DWORD EnsureStiServiceRunning() {
  ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE));
  if (!manager) return 1;
  ServiceHandle service(OpenServiceW(manager.get(), kStiService, SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS));
  if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? 0 : 1;
  SERVICE_STATUS status{};
  if (QueryServiceStatus(service.get(), &status) && status.dwCurrentState == SERVICE_STOPPED) {
    if (!StartServiceW(service.get(), 0, nullptr)) return GetLastError() == ERROR_SERVICE_DISABLED ? 0 : 1;
    WaitWhileStartPending(service.get());
  }
  return 1;
}
