#include "platform/kernel/version.h"

#include <algorithm>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"

namespace {

std::string ServicePackText(const korla::machine::Facts& f) {
  return f.servicePackMajor ? "Service Pack " + std::to_string(f.servicePackMajor) : std::string();
}

// Fills the fields both record kinds share; false when the size field fits neither.
template <class Basic, class Extended, class C>
bool FillVersion(Basic* info, C* csd) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const DWORD size = info->dwOSVersionInfoSize;
  const auto f = korla::machine::GetFacts();
  if (size != sizeof(Basic) && (size != sizeof(Extended) || !f.extendedVersionInfo)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  info->dwMajorVersion = f.majorVersion;
  info->dwMinorVersion = f.minorVersion;
  info->dwBuildNumber = f.buildNumber;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  const std::string sp = ServicePackText(f);
  std::fill_n(csd, 128, C{});
  std::copy(sp.begin(), sp.end(), csd);
  if (size == sizeof(Extended)) {
    auto* ex = reinterpret_cast<Extended*>(info);
    ex->wServicePackMajor = f.servicePackMajor;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS, as on a desktop
    ex->wProductType = f.productType;
    ex->wReserved = 0;
  }
  return true;
}

bool Compare(DWORD actual, DWORD wanted, BYTE condition) {
  switch (condition) {
    case VER_EQUAL: return actual == wanted;
    case VER_GREATER: return actual > wanted;
    case VER_GREATER_EQUAL: return actual >= wanted;
    case VER_LESS: return actual < wanted;
    case VER_LESS_EQUAL: return actual <= wanted;
    default: return false;
  }
}

BYTE ConditionOf(DWORDLONG mask, DWORD type) {
  int bit = 0;
  while (bit < 8 && !(type & (1u << bit))) ++bit;
  return static_cast<BYTE>((mask >> (bit * 3)) & 7);
}

void FillSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  const bool x64 = korla::machine::GetFacts().is64Bit;
  *info = SYSTEM_INFO{};
  info->u.s.wProcessorArchitecture = x64 ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(x64 ? 0x7FFFFFFEFFFFull : 0x7FFEFFFFull);
  info->dwActiveProcessorMask = 0xF;
  info->dwNumberOfProcessors = 4;
  info->dwProcessorType = x64 ? 8664 : 586;  // PROCESSOR_AMD_X8664, PROCESSOR_INTEL_PENTIUM
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  return FillVersion<OSVERSIONINFOW, OSVERSIONINFOEXW>(info, info ? info->szCSDVersion : nullptr);
}

WINAPI_EXPORT BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  return FillVersion<OSVERSIONINFOA, OSVERSIONINFOEXA>(info, info ? info->szCSDVersion : nullptr);
}

WINAPI_EXPORT DWORD WINAPI GetVersion() {
  const auto f = korla::machine::GetFacts();
  return (f.majorVersion & 0xFF) | ((f.minorVersion & 0xFF) << 8) | ((f.buildNumber & 0x7FFF) << 16);
}

WINAPI_EXPORT ULONGLONG WINAPI VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition) {
  for (int bit = 0; bit < 8; ++bit)
    if (typeMask & (1u << bit)) mask = (mask & ~(7ull << (bit * 3))) | (static_cast<ULONGLONG>(condition & 7) << (bit * 3));
  return mask;
}

WINAPI_EXPORT BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, DWORDLONG conditionMask) {
  if (!info || typeMask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto f = korla::machine::GetFacts();
  bool ok = true;
  // Major, minor and service pack compare as one version number, with the
  // condition of the most significant part asked for.
  const DWORD versionParts = typeMask & (VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR);
  if (versionParts) {
    const DWORD order[] = {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_SERVICEPACKMINOR};
    const DWORD actual[] = {f.majorVersion, f.minorVersion, f.servicePackMajor, 0};
    const DWORD wanted[] = {info->dwMajorVersion, info->dwMinorVersion, info->wServicePackMajor, info->wServicePackMinor};
    BYTE condition = 0;
    int cmp = 0;
    for (int i = 0; i < 4; ++i) {
      if (!(versionParts & order[i])) continue;
      if (!condition) condition = ConditionOf(conditionMask, order[i]);
      if (cmp == 0 && actual[i] != wanted[i]) cmp = actual[i] < wanted[i] ? -1 : 1;
    }
    ok = Compare(static_cast<DWORD>(cmp + 1), 1, condition);
  }
  if (ok && (typeMask & VER_BUILDNUMBER)) ok = Compare(f.buildNumber, info->dwBuildNumber, ConditionOf(conditionMask, VER_BUILDNUMBER));
  if (ok && (typeMask & VER_PLATFORMID)) ok = Compare(VER_PLATFORM_WIN32_NT, info->dwPlatformId, ConditionOf(conditionMask, VER_PLATFORMID));
  if (ok && (typeMask & VER_PRODUCT_TYPE)) ok = Compare(f.productType, info->wProductType, ConditionOf(conditionMask, VER_PRODUCT_TYPE));
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

WINAPI_EXPORT void WINAPI GetSystemInfo(LPSYSTEM_INFO info) { FillSystemInfo(info); }
WINAPI_EXPORT void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info) { FillSystemInfo(info); }

WINAPI_EXPORT BOOL WINAPI IsWow64Process(HANDLE, PBOOL wow64) {
  if (!wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *wow64 = FALSE;
  return TRUE;
}
