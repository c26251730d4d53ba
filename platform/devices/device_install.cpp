#include "platform/devices/device_install.h"

#include <string>
#include <vector>

#include "platform/devices/device_tree.h"
#include "platform/devices/driver_store.h"
#include "platform/devices/inf_file.h"
#include "platform/devices/printer_class_installer.h"
#include "platform/devices/registry_values.h"
#include "platform/devices/setupapi.h"
#include "platform/kernel/text.h"

namespace korla::devices {

bool InstallDeviceDriver(std::u16string_view instanceId, std::u16string_view oemInfName, std::u16string_view matchedId,
                         std::u16string_view infPath) {
  if (!BindDriver(instanceId, oemInfName, matchedId)) return false;
  const auto classGuid = reg::ReadString(DeviceKey(instanceId), u"ClassGUID");
  if (classGuid && text::EqualsNoCase(*classGuid, GuidText(GUID_DEVCLASS_PRINTER)))
    InstallPrinterForDevice(instanceId, infPath, matchedId);
  return true;
}

bool ReinstallFlaggedDevice(std::u16string_view instanceId) {
  const DWORD flags = reg::ReadDword(DeviceKey(instanceId), u"ConfigFlags").value_or(0);
  if (!IsPresent(instanceId) || !(flags & CONFIGFLAG_REINSTALL)) return false;
  for (const auto& package : DriverPackages()) {
    const auto named = InfHardwareIds(package.storeInf);
    if (!named) continue;
    if (const auto id = MatchingDeviceId(instanceId, *named))
      return InstallDeviceDriver(instanceId, package.oemInf, *id, package.storeInf);
  }
  return false;
}

}  // namespace korla::devices
