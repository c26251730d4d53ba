// The interface of the driver-package library (DIFxAPI.dll) that setup loads
// at run time: its installer record and the types of the entry points callers
// look up with GetProcAddress.
#pragma once

#include "platform/kernel/types.h"

#define DRIVER_PACKAGE_REPAIR 0x00000001u
#define DRIVER_PACKAGE_SILENT 0x00000002u
#define DRIVER_PACKAGE_FORCE 0x00000004u
#define DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT 0x00000008u
#define DRIVER_PACKAGE_LEGACY_MODE 0x00000010u
#define DRIVER_PACKAGE_DELETE_FILES 0x00000020u

struct INSTALLERINFO_W {
  LPWSTR pApplicationId;
  LPWSTR pDisplayName;
  LPWSTR pProductName;
  LPWSTR pMfgName;
};
using PCINSTALLERINFO_W = const INSTALLERINFO_W*;

using DriverPackagePreinstallFn = DWORD(WINAPI*)(LPCWSTR infPath, DWORD flags);
using DriverPackageInstallFn = DWORD(WINAPI*)(LPCWSTR infPath, DWORD flags, PCINSTALLERINFO_W installer, BOOL* needReboot);
using DriverPackageUninstallFn = DWORD(WINAPI*)(LPCWSTR infPath, DWORD flags, PCINSTALLERINFO_W installer, BOOL* needReboot);
using DriverPackageGetPathFn = DWORD(WINAPI*)(LPCWSTR infPath, LPWSTR storePath, DWORD* characters);
