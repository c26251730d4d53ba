/*
 * Answers what the setup needs to know about the running Windows: a numeric version id, whether
 * the process token holds the built-in Administrators group, whether the native processor is
 * 64-bit. It can also force a reboot. Each function reads the system on its own call, and none
 * shares state. GetOsVersionId maps the version numbers through IdOf, and RestartWindows enables
 * the shutdown privilege first on NT.
 */
#include <cstdio>
#include <memory>

#include "platform/win32.h"
#include "setup/operations/system_operations.h"

namespace {

// Keys on major * 100 + minor, so 6.1 gives 601: Windows 7 on a workstation, Server 2008 R2
// otherwise. With basicOnly the product type was not read, and only 5.1 and 5.2 still yield an id.
// Non-NT platforms and unlisted versions give 0.
UINT IdOf(const OSVERSIONINFOEXW& version, bool basicOnly) {
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  const bool workstation = version.wProductType == VER_NT_WORKSTATION;
  const auto pick = [&](UINT workstationId, UINT serverId) { return basicOnly ? 0u : workstation ? workstationId : serverId; };
  switch (version.dwMajorVersion * 100 + version.dwMinorVersion) {
    case 501:
      return kOsWindowsXp;
    case 502:
      if (basicOnly) return kOsServer2003;
      if (workstation) return kOsWindowsXpX64;
      // 5.2 servers tell Server 2003 R2 from Server 2003 by the SM_SERVERR2 metric.
      return GetSystemMetrics(SM_SERVERR2) != 0 ? kOsServer2003R2 : kOsServer2003;
    case 600:
      return pick(kOsVista, kOsServer2008);
    case 601:
      return pick(kOsWindows7, kOsServer2008R2);
    case 602:
      return pick(kOsWindows8, kOsServer2012);
    case 603:
      return pick(kOsWindows81, kOsServer2012R2);
    case 1000:
      return pick(kOsWindows10, kOsServer2016);
    default:
      return 0;
  }
}

}  // namespace

DWORD GetOsVersionId(UINT* id) {
  *id = 0;
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  bool basicOnly = false;
  // The extended structure is tried first; when it is refused, the basic one is read and the
  // product type counts as unknown. Only when both fail is 2 returned, with *id 0.
  if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version))) {
    version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version))) return 2;
    basicOnly = true;
  }
  *id = IdOf(version, basicOnly);
  OutputDebugStringW(u" ======= 系统ID =======");
  WCHAR line[256];
  wsprintfW(line, u" ==== 返回：%d ,  OS PlatformID：%d, OS MaxID：%d , OS MinID：%d =====", *id, version.dwPlatformId,
            version.dwMajorVersion, version.dwMinorVersion);
  OutputDebugStringW(line);
  return 0;
}

bool IsUserAdmin() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  // The first call only learns the needed size; a size of 0 means the groups cannot be read and
  // the answer is false.
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  auto buffer = std::make_unique_for_overwrite<BYTE[]>(size + 2);
  const bool read = size > 0 && GetTokenInformation(token, TokenGroups, buffer.get(), size, &size);
  CloseHandle(token);
  if (!read) return false;

  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return false;
  // Deny-only groups count: an administrator's filtered token holds the group so.
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.get());
  bool found = false;
  for (DWORD i = 0; i < groups->GroupCount && !found; ++i) found = EqualSid(groups->Groups[i].Sid, administrators);
  FreeSid(administrators);
  return found;
}

bool Is64BitWindows() {
  using GetNativeSystemInfoFunction = void (*)(LPSYSTEM_INFO);
  HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
  // GetNativeSystemInfo is looked up at run time, so the real architecture is seen even from a
  // 32-bit process; without the function the answer is false.
  const auto getNativeSystemInfo =
      kernel ? reinterpret_cast<GetNativeSystemInfoFunction>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo"))) : nullptr;
  if (!getNativeSystemInfo) return false;
  SYSTEM_INFO info{};
  getNativeSystemInfo(&info);
  return info.u.s.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 || info.u.s.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

DWORD RestartWindows() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return 0;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
    // On NT the shutdown privilege must be enabled in the token before ExitWindowsEx may reboot.
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
  }
  ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
  // 1 means a reboot was requested with EWX_FORCE, which closes programs without asking; 0 comes
  // only when the version or the token could not be read.
  return 1;
}
