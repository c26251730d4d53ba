// newdev: installing a driver on the devices of a hardware id (with what
// their class installer adds), and uninstalling a device.
#include "platform/devices/fail.h"
#include "platform/devices/device_info_set.h"
#include "platform/devices/device_install.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/driver_store.h"
#include "platform/devices/inf_file.h"
#include "platform/devices/setupapi.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

namespace {

constexpr DWORD kInstallFlags = INSTALLFLAG_FORCE | 0x2 /* READONLY */ | 0x4 /* NONINTERACTIVE */;

}  // namespace

// A hardware id is matched exactly (ignoring case); an empty id or one with
// wildcard characters is refused instead of matching many devices.
WINAPI_EXPORT BOOL WINAPI UpdateDriverForPlugAndPlayDevicesW(HWND, LPCWSTR hardwareId, LPCWSTR fullInfPath,
                                                             DWORD installFlags, PBOOL rebootRequired) {
  if (rebootRequired) *rebootRequired = FALSE;
  const std::u16string_view id = text::View(hardwareId);
  if (id.empty() || id.find_first_of(u"*?") != std::u16string_view::npos || !fullInfPath) return Fail(ERROR_INVALID_PARAMETER);
  if (installFlags & ~kInstallFlags) return Fail(ERROR_INVALID_FLAGS);
  auto infIds = InfHardwareIds(text::View(fullInfPath));
  if (!infIds) return Fail(ERROR_FILE_NOT_FOUND);
  bool named = false;
  for (const auto& infId : *infIds) named = named || text::EqualsNoCase(infId, id);
  if (!named) return Fail(ERROR_INVALID_PARAMETER);
  const auto devices = PresentDevicesMatching({std::u16string(id)});
  if (devices.empty()) return Fail(ERROR_NO_SUCH_DEVINST);
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  auto oem = CopyOemInf(text::View(fullInfPath), &existed, &error);
  if (!oem) return Fail(error);
  for (const auto& [device, matched] : devices)
    if (!InstallDeviceDriver(device, *oem, matched, text::View(fullInfPath))) return Fail(ERROR_ACCESS_DENIED);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI DiUninstallDevice(HWND, HDEVINFO set, PSP_DEVINFO_DATA data, DWORD flags, PBOOL needReboot) {
  if (needReboot) *needReboot = FALSE;
  DeviceInfoEntry* device = FindDevice(set, data);
  if (!device) return FALSE;
  if (flags != 0) return Fail(ERROR_INVALID_FLAGS);
  if (!DeviceExists(device->instanceId)) return Fail(ERROR_NO_SUCH_DEVINST);
  return RemoveDevice(device->instanceId) ? TRUE : Fail(ERROR_ACCESS_DENIED);
}
