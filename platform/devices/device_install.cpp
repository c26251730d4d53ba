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
  const std::u16string key = DeviceKey(instanceId);
  if (!IsPresent(instanceId) || !(reg::ReadDword(key, u"ConfigFlags").value_or(0) & CONFIGFLAG_REINSTALL)) return false;
  std::vector<std::u16string> ids = reg::ReadMultiString(key, u"HardwareID").value_or(std::vector<std::u16string>{});
  for (const auto& id : reg::ReadMultiString(key, u"CompatibleIDs").value_or(std::vector<std::u16string>{})) ids.push_back(id);
  for (const auto& package : DriverPackages()) {
    const auto named = InfHardwareIds(package.storeInf);
    if (!named) continue;
    for (const auto& id : ids)
      for (const auto& wanted : *named)
        if (text::EqualsNoCase(id, wanted)) return InstallDeviceDriver(instanceId, package.oemInf, id, package.storeInf);
  }
  return false;
}

}  // namespace korla::devices
