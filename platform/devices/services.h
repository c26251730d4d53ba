// Services: the service control manager over the machine's services.
//
// A service's configuration is its key HKLM\SYSTEM\CurrentControlSet\Services\<name>
// ("Start", "DisplayName", "DependOnService", "PendingTime" in machine
// milliseconds, "StopFails"); "Spooler", "stisvc" and "Fax" (which depends on the spooler)
// are built in and take their configuration from there only when their key
// holds a "Start" value; a key with a non-zero "DeleteFlag" is a service
// that no longer exists. The state lives in the key's "Status" subkey, so
// every process sees the same: a stable state, or a pending state and the
// machine time it began. A pending start or stop completes after the
// service's pending time on the machine's clock; meanwhile the status shows
// the pending state, a wait hint of a quarter of the pending time and a
// checkpoint that grows by one per wait hint. A service whose "StopFails" is
// non-zero gives up each stop: after its pending time it runs again, as a
// service does that cannot stop. An automatic service that was
// never started or stopped is running; any other is stopped.
//
// While the "Spooler" service is not running (stopped, or in either pending
// state), the spooler's functions fail with RPC_S_SERVER_UNAVAILABLE (1722),
// as calls to a print spooler whose RPC server is down do; the spooler asks
// IsServiceRunning(u"spooler") for that.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"

KORLA_DECLARE_HANDLE(SC_HANDLE);
using LPSC_HANDLE = SC_HANDLE*;

#define ERROR_SERVICE_DEPENDENCY_FAIL 1068L
#define ERROR_SERVICE_DEPENDENCY_DELETED 1075L
#define ERROR_SERVICE_MARKED_FOR_DELETE 1072L

#define SC_MANAGER_CONNECT 0x0001u
#define SC_MANAGER_CREATE_SERVICE 0x0002u
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004u
#define SC_MANAGER_ALL_ACCESS 0xF003Fu

#define SERVICE_QUERY_CONFIG 0x0001u
#define SERVICE_CHANGE_CONFIG 0x0002u
#define SERVICE_QUERY_STATUS 0x0004u
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008u
#define SERVICE_START 0x0010u
#define SERVICE_STOP 0x0020u
#define SERVICE_PAUSE_CONTINUE 0x0040u
#define SERVICE_INTERROGATE 0x0080u
#define SERVICE_ALL_ACCESS 0xF01FFu

#define SERVICE_STOPPED 0x1u
#define SERVICE_START_PENDING 0x2u
#define SERVICE_STOP_PENDING 0x3u
#define SERVICE_RUNNING 0x4u
#define SERVICE_CONTINUE_PENDING 0x5u
#define SERVICE_PAUSE_PENDING 0x6u
#define SERVICE_PAUSED 0x7u

#define SERVICE_CONTROL_STOP 0x1u
#define SERVICE_CONTROL_INTERROGATE 0x4u
#define SERVICE_ACCEPT_STOP 0x1u

#define SERVICE_ACTIVE 0x1u
#define SERVICE_INACTIVE 0x2u
#define SERVICE_STATE_ALL 0x3u

#define SERVICE_WIN32_OWN_PROCESS 0x10u
#define SERVICE_WIN32_SHARE_PROCESS 0x20u
#define SERVICE_AUTO_START 0x2u
#define SERVICE_DEMAND_START 0x3u
#define SERVICE_DISABLED 0x4u

enum SC_STATUS_TYPE { SC_STATUS_PROCESS_INFO = 0 };

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};
using LPSERVICE_STATUS = SERVICE_STATUS*;
static_assert(sizeof(SERVICE_STATUS) == 28);

struct SERVICE_STATUS_PROCESS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
  DWORD dwProcessId;
  DWORD dwServiceFlags;
};
static_assert(sizeof(SERVICE_STATUS_PROCESS) == 36);

struct ENUM_SERVICE_STATUSW {
  LPWSTR lpServiceName;
  LPWSTR lpDisplayName;
  SERVICE_STATUS ServiceStatus;
};
using LPENUM_SERVICE_STATUSW = ENUM_SERVICE_STATUSW*;
static_assert(sizeof(ENUM_SERVICE_STATUSW) == 48 && offsetof(ENUM_SERVICE_STATUSW, ServiceStatus) == 16);

namespace korla::devices {

struct ServiceConfig {
  std::u16string name;
  std::u16string displayName;
  DWORD startType = SERVICE_DEMAND_START;
  std::vector<std::u16string> dependsOn;
  DWORD pendingMs = 1000;
  bool stopFails = false;  // each stop ends with the service running again
};

// Writes a service's configuration, stopped unless it starts automatically
// (needs an elevated administrator).
KORLA_EXPORT bool AddService(const ServiceConfig& config);
// Takes a service away, built-in ones too: its key keeps only "DeleteFlag".
KORLA_EXPORT bool RemoveService(std::u16string_view name);
// Whether a service exists and is running (not pending).
KORLA_EXPORT bool IsServiceRunning(std::u16string_view name);

}  // namespace korla::devices

WINAPI_EXPORT SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD access);
WINAPI_EXPORT SC_HANDLE WINAPI OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD access);
WINAPI_EXPORT BOOL WINAPI CloseServiceHandle(SC_HANDLE handle);
WINAPI_EXPORT BOOL WINAPI QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status);
WINAPI_EXPORT BOOL WINAPI QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE level, LPBYTE buffer, DWORD size,
                                               LPDWORD needed);
WINAPI_EXPORT BOOL WINAPI ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
WINAPI_EXPORT BOOL WINAPI StartServiceW(SC_HANDLE service, DWORD argc, LPCWSTR* argv);
WINAPI_EXPORT BOOL WINAPI EnumDependentServicesW(SC_HANDLE service, DWORD state, LPENUM_SERVICE_STATUSW services,
                                                 DWORD size, LPDWORD needed, LPDWORD returned);
