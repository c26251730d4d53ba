// The driver-package library that setup brings: driver packages in and out
// of the machine's driver store (driver_store.h).
#include <cstring>

#include "platform/devices/device_install.h"
#include "platform/devices/difx/difxapi.h"
#include "platform/devices/driver_store.h"
#include "platform/devices/inf_file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

namespace {

DWORD Preinstall(LPCWSTR infPath, DriverPackage* package) {
  const std::u16string_view path = text::View(infPath);
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  if (!InfHardwareIds(path)) return ERROR_FILE_NOT_FOUND;
  return AddDriverPackage(path, package);
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI DriverPackagePreinstallW(LPCWSTR infPath, DWORD flags) {
  DriverPackage package;
  return Preinstall(infPath, &package);
}

// Installs the package on every present device that one of its hardware ids
// names, with what the device's class installer adds from the store's copy of
// the package; ERROR_NO_SUCH_DEVINST (the package stays in the store) when none does.
WINAPI_EXPORT DWORD WINAPI DriverPackageInstallW(LPCWSTR infPath, DWORD flags, PCINSTALLERINFO_W, BOOL* needReboot) {
  if (needReboot) *needReboot = FALSE;
  DriverPackage package;
  const DWORD result = Preinstall(infPath, &package);
  if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS) return result;
  auto ids = InfHardwareIds(package.storeInf);
  if (!ids) return ERROR_FILE_NOT_FOUND;
  const auto devices = PresentDevicesMatching(*ids);
  if (devices.empty()) return static_cast<DWORD>(ERROR_NO_SUCH_DEVINST);
  for (const auto& [device, matched] : devices)
    if (!InstallDeviceDriver(device, package.oemInf, matched, package.storeInf)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// Devices that used the package lose their driver, with or without DRIVER_PACKAGE_FORCE.
WINAPI_EXPORT DWORD WINAPI DriverPackageUninstallW(LPCWSTR infPath, DWORD flags, PCINSTALLERINFO_W, BOOL* needReboot) {
  if (needReboot) *needReboot = FALSE;
  auto package = FindDriverPackage(text::View(infPath));
  if (!package) return static_cast<DWORD>(ERROR_DRIVER_PACKAGE_NOT_IN_STORE);
  return RemoveDriverPackage(*package);
}

// The path of the package's INF copy in the system's INF folder.
WINAPI_EXPORT DWORD WINAPI DriverPackageGetPathW(LPCWSTR infPath, LPWSTR destination, DWORD* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  auto package = FindDriverPackage(text::View(infPath));
  if (!package) return static_cast<DWORD>(ERROR_DRIVER_PACKAGE_NOT_IN_STORE);
  const std::u16string path = OemInfPath(package->oemInf);
  const DWORD needed = static_cast<DWORD>(path.size() + 1);
  if (!destination || *size < needed) {
    *size = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memcpy(destination, path.c_str(), needed * sizeof(WCHAR));
  *size = needed;
  return ERROR_SUCCESS;
}
