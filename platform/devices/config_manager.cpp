// The configuration manager: device nodes by instance id and DEVINST.
#include <cstring>

#include "platform/devices/device_install.h"
#include "platform/devices/device_instances.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/setupapi.h"
#include "platform/kernel/text.h"

using namespace korla::devices;

// There is no root device node here: a missing or empty id is refused rather
// than standing for the whole tree.
WINAPI_EXPORT CONFIGRET WINAPI CM_Locate_DevNodeW(PDEVINST devInst, DEVINSTID_W id, ULONG flags) {
  if (!devInst) return CR_INVALID_POINTER;
  *devInst = 0;
  if (flags & ~CM_LOCATE_DEVNODE_PHANTOM) return CR_INVALID_FLAG;
  const std::u16string_view name = korla::text::View(id);
  if (!IsValidInstanceId(name) || name.find_first_of(u"*?") != std::u16string_view::npos) return CR_INVALID_DEVICE_ID;
  if (!DeviceExists(name)) return CR_NO_SUCH_DEVNODE;
  if (!(flags & CM_LOCATE_DEVNODE_PHANTOM) && !IsPresent(name)) return CR_NO_SUCH_DEVNODE;
  *devInst = DevInstOf(name);
  return CR_SUCCESS;
}

WINAPI_EXPORT CONFIGRET WINAPI CM_Get_Device_ID_ExW(DEVINST devInst, PWSTR buffer, ULONG length, ULONG flags, HMACHINE) {
  if (!buffer) return CR_INVALID_POINTER;
  if (flags != 0) return CR_INVALID_FLAG;
  auto id = InstanceIdOf(devInst);
  if (!id) return CR_INVALID_DEVNODE;
  if (length <= id->size()) return CR_BUFFER_SMALL;
  std::memcpy(buffer, id->c_str(), (id->size() + 1) * sizeof(WCHAR));
  return CR_SUCCESS;
}

WINAPI_EXPORT CONFIGRET WINAPI CM_Get_Device_IDW(DEVINST devInst, PWSTR buffer, ULONG length, ULONG flags) {
  return CM_Get_Device_ID_ExW(devInst, buffer, length, flags, nullptr);
}

WINAPI_EXPORT CONFIGRET WINAPI CM_Reenumerate_DevNode(DEVINST devInst, ULONG flags) {
  auto id = InstanceIdOf(devInst);
  if (!id) return CR_INVALID_DEVNODE;
  if (!DeviceExists(*id)) return CR_NO_SUCH_DEVNODE;
  ReinstallFlaggedDevice(*id);
  NotifyDeviceChange();
  return CR_SUCCESS;
}
