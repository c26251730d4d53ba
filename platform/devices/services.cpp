// The service control manager's handles and calls.
#include "platform/devices/services.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/devices/fail.h"
#include "platform/devices/service_state.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

namespace {

struct Handle {
  bool manager = false;
  std::u16string service;
  DWORD access = 0;
};

struct Handles {
  std::mutex mutex;
  std::map<SC_HANDLE, std::unique_ptr<Handle>> open;
};
Handles& handles() {
  static auto* h = new Handles;
  return *h;
}

SC_HANDLE FailHandle(DWORD error) {
  SetLastError(error);
  return nullptr;
}

SC_HANDLE Insert(Handle handle) {
  auto& h = handles();
  std::lock_guard lock(h.mutex);
  auto owned = std::make_unique<Handle>(std::move(handle));
  auto key = reinterpret_cast<SC_HANDLE>(owned.get());
  h.open.emplace(key, std::move(owned));
  return key;
}

std::optional<Handle> Find(SC_HANDLE handle) {
  auto& h = handles();
  std::lock_guard lock(h.mutex);
  auto it = h.open.find(handle);
  if (it == h.open.end()) return std::nullopt;
  return *it->second;
}

// Generic rights in the service's own terms.
DWORD ServiceRights(DWORD access) {
  DWORD rights = access & 0xFFFF;
  if (access & (GENERIC_ALL | 0x000F0000u)) rights |= SERVICE_ALL_ACCESS & 0xFFFF;
  if (access & GENERIC_READ) rights |= SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS | SERVICE_INTERROGATE;
  if (access & GENERIC_WRITE) rights |= SERVICE_CHANGE_CONFIG;
  if (access & GENERIC_EXECUTE) rights |= SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_INTERROGATE;
  return rights;
}

bool Elevated() {
  const auto facts = machine::GetFacts();
  return facts.administrator && facts.elevated;
}

// The service behind a handle opened with `right`; sets the last error when none.
std::optional<ServiceConfig> ServiceOf(SC_HANDLE handle, DWORD right) {
  auto h = Find(handle);
  if (!h || h->manager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  if (!(h->access & right)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  auto config = FindService(h->service);
  if (!config) SetLastError(ERROR_SERVICE_MARKED_FOR_DELETE);
  return config;
}

}  // namespace

WINAPI_EXPORT SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD access) {
  if (machineName && *machineName) return FailHandle(RPC_S_SERVER_UNAVAILABLE);  // no other computers
  if (databaseName && !text::EqualsNoCase(text::View(databaseName), u"ServicesActive")) return FailHandle(ERROR_INVALID_NAME);
  const bool changes = access & (GENERIC_ALL | GENERIC_WRITE | SC_MANAGER_CREATE_SERVICE | 0x000F0000u);
  if (changes && !Elevated()) return FailHandle(ERROR_ACCESS_DENIED);
  return Insert({true, {}, access});
}

WINAPI_EXPORT SC_HANDLE WINAPI OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD access) {
  auto m = Find(manager);
  if (!m || !m->manager) return FailHandle(ERROR_INVALID_HANDLE);
  if (!serviceName) return FailHandle(ERROR_INVALID_ADDRESS);
  auto config = FindService(text::View(serviceName));
  if (!config) return FailHandle(ERROR_SERVICE_DOES_NOT_EXIST);
  const DWORD rights = ServiceRights(access);
  constexpr DWORD kAdminRights = SERVICE_START | SERVICE_STOP | SERVICE_CHANGE_CONFIG | SERVICE_PAUSE_CONTINUE;
  if ((rights & kAdminRights) && !Elevated()) return FailHandle(ERROR_ACCESS_DENIED);
  return Insert({false, config->name, rights});
}

WINAPI_EXPORT BOOL WINAPI CloseServiceHandle(SC_HANDLE handle) {
  auto& h = handles();
  std::lock_guard lock(h.mutex);
  return h.open.erase(handle) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

WINAPI_EXPORT BOOL WINAPI QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status) {
  auto config = ServiceOf(service, SERVICE_QUERY_STATUS);
  if (!config) return FALSE;
  if (!status) return Fail(ERROR_INVALID_ADDRESS);
  *status = CurrentStatus(*config);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto config = ServiceOf(service, SERVICE_QUERY_STATUS);
  if (!config) return FALSE;
  if (level != SC_STATUS_PROCESS_INFO) return Fail(ERROR_INVALID_LEVEL);
  if (needed) *needed = sizeof(SERVICE_STATUS_PROCESS);
  if (!buffer || size < sizeof(SERVICE_STATUS_PROCESS)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const SERVICE_STATUS s = CurrentStatus(*config);
  const SERVICE_STATUS_PROCESS p{s.dwServiceType, s.dwCurrentState, s.dwControlsAccepted, s.dwWin32ExitCode,
                                 s.dwServiceSpecificExitCode, s.dwCheckPoint, s.dwWaitHint, 0, 0};
  std::memcpy(buffer, &p, sizeof p);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
  const DWORD right = control == SERVICE_CONTROL_STOP ? SERVICE_STOP : SERVICE_INTERROGATE;
  auto config = ServiceOf(service, right);
  if (!config) return FALSE;
  if (!status) return Fail(ERROR_INVALID_ADDRESS);
  if (control == SERVICE_CONTROL_INTERROGATE) {
    *status = CurrentStatus(*config);
    return status->dwCurrentState == SERVICE_STOPPED ? Fail(ERROR_SERVICE_NOT_ACTIVE) : TRUE;
  }
  if (control != SERVICE_CONTROL_STOP) return Fail(ERROR_INVALID_SERVICE_CONTROL);
  const DWORD error = BeginStop(*config);
  *status = CurrentStatus(*config);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

WINAPI_EXPORT BOOL WINAPI StartServiceW(SC_HANDLE service, DWORD, LPCWSTR*) {
  auto config = ServiceOf(service, SERVICE_START);
  if (!config) return FALSE;
  const DWORD error = BeginStart(*config);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

WINAPI_EXPORT BOOL WINAPI EnumDependentServicesW(SC_HANDLE service, DWORD state, LPENUM_SERVICE_STATUSW services, DWORD size,
                                                 LPDWORD needed, LPDWORD returned) {
  auto config = ServiceOf(service, SERVICE_ENUMERATE_DEPENDENTS);
  if (!config) return FALSE;
  if (!needed || !returned) return Fail(ERROR_INVALID_ADDRESS);
  if (state == 0 || (state & ~SERVICE_STATE_ALL)) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::pair<ServiceConfig, SERVICE_STATUS>> listed;
  for (const auto& dependant : Dependants(*config)) {
    const SERVICE_STATUS s = CurrentStatus(dependant);
    const bool active = s.dwCurrentState != SERVICE_STOPPED;
    if ((active && (state & SERVICE_ACTIVE)) || (!active && (state & SERVICE_INACTIVE))) listed.emplace_back(dependant, s);
  }
  DWORD bytes = static_cast<DWORD>(listed.size() * sizeof(ENUM_SERVICE_STATUSW));
  for (const auto& [c, s] : listed) bytes += static_cast<DWORD>((c.name.size() + c.displayName.size() + 2) * sizeof(WCHAR));
  *returned = 0;
  *needed = bytes;
  if (listed.empty()) return TRUE;
  if (!services || size < bytes) return Fail(ERROR_MORE_DATA);
  auto* strings = reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(services) + listed.size() * sizeof(ENUM_SERVICE_STATUSW));
  auto put = [&](const std::u16string& s) {
    WCHAR* at = strings;
    std::memcpy(at, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    strings += s.size() + 1;
    return at;
  };
  for (std::size_t i = 0; i < listed.size(); ++i) {
    services[i].lpServiceName = put(listed[i].first.name);
    services[i].lpDisplayName = put(listed[i].first.displayName);
    services[i].ServiceStatus = listed[i].second;
  }
  *returned = static_cast<DWORD>(listed.size());
  return TRUE;
}
