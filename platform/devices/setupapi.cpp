// Device information sets: SetupDiGetClassDevs and the calls that read and
// change the devices and interfaces of a set.
#include "platform/devices/setupapi.h"

#include <cstring>
#include <memory>

#include "platform/devices/fail.h"
#include "platform/devices/device_info_set.h"
#include "platform/devices/device_instances.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/registry_values.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

namespace {

HDEVINFO FailSet(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

GUID ClassOf(std::u16string_view instanceId) {
  auto text = reg::ReadString(DeviceKey(instanceId), u"ClassGUID");
  auto guid = text ? ParseGuid(*text) : std::nullopt;
  return guid.value_or(GUID{});
}

std::size_t AddDevice(DeviceInfoSet& set, std::u16string_view instanceId) {
  for (std::size_t i = 0; i < set.devices.size(); ++i)
    if (text::EqualsNoCase(set.devices[i].instanceId, instanceId)) return i;
  set.devices.push_back({std::u16string(instanceId), ClassOf(instanceId), DevInstOf(instanceId)});
  return set.devices.size() - 1;
}

// The interface classes below DeviceClasses, for DIGCF_ALLCLASSES with DIGCF_DEVICEINTERFACE.
std::vector<GUID> AllInterfaceClasses() {
  std::vector<GUID> classes;
  for (const auto& name : reg::SubKeys(kDeviceClassesKey))
    if (auto guid = ParseGuid(name)) classes.push_back(*guid);
  return classes;
}

void CollectInterfaces(DeviceInfoSet& set, const GUID& interfaceClass, PCWSTR enumerator, bool presentOnly) {
  for (const auto& entry : InterfacesOfClass(interfaceClass)) {
    if (enumerator && !EnumeratorSelects(text::View(enumerator), entry.instanceId)) continue;
    if (presentOnly && (!entry.active || !IsPresent(entry.instanceId))) continue;
    const std::size_t device = AddDevice(set, entry.instanceId);
    set.interfaces.push_back({device, interfaceClass, entry.devicePath, entry.active});
  }
}

struct PropertyValue {
  const char16_t* name;
  DWORD type;
};

const PropertyValue* PropertyOf(DWORD property) {
  static const struct {
    DWORD property;
    PropertyValue value;
  } kProperties[] = {
      {SPDRP_DEVICEDESC, {u"DeviceDesc", REG_SZ}},     {SPDRP_HARDWAREID, {u"HardwareID", REG_MULTI_SZ}},
      {SPDRP_COMPATIBLEIDS, {u"CompatibleIDs", REG_MULTI_SZ}}, {SPDRP_SERVICE, {u"Service", REG_SZ}},
      {SPDRP_CLASS, {u"Class", REG_SZ}},               {SPDRP_CLASSGUID, {u"ClassGUID", REG_SZ}},
      {SPDRP_DRIVER, {u"Driver", REG_SZ}},             {SPDRP_CONFIGFLAGS, {u"ConfigFlags", REG_DWORD}},
      {SPDRP_MFG, {u"Mfg", REG_SZ}},                   {SPDRP_FRIENDLYNAME, {u"FriendlyName", REG_SZ}},
      {SPDRP_LOCATION_INFORMATION, {u"LocationInformation", REG_SZ}},
  };
  for (const auto& p : kProperties)
    if (p.property == property) return &p.value;
  return nullptr;
}

}  // namespace

WINAPI_EXPORT HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags) {
  return SetupDiGetClassDevsExW(classGuid, enumerator, parent, flags, nullptr, nullptr, nullptr);
}

WINAPI_EXPORT HDEVINFO WINAPI SetupDiGetClassDevsExW(const GUID* classGuid, PCWSTR enumerator, HWND, DWORD flags,
                                                     HDEVINFO existing, PCWSTR machineName, PVOID) {
  if (existing || (machineName && *machineName)) return FailSet(ERROR_INVALID_PARAMETER);
  if (enumerator && !*enumerator) return FailSet(ERROR_INVALID_PARAMETER);
  const bool allClasses = flags & DIGCF_ALLCLASSES;
  if (!classGuid && !allClasses) return FailSet(ERROR_INVALID_PARAMETER);
  const bool presentOnly = flags & DIGCF_PRESENT;
  auto set = std::make_unique<DeviceInfoSet>();
  if (classGuid && !allClasses) set->classGuid = *classGuid;

  if (flags & DIGCF_DEVICEINTERFACE) {
    for (const GUID& cls : allClasses ? AllInterfaceClasses() : std::vector<GUID>{*classGuid})
      CollectInterfaces(*set, cls, enumerator, presentOnly);
  } else {
    for (const auto& id : AllDevices()) {
      if (enumerator && !EnumeratorSelects(text::View(enumerator), id)) continue;
      if (presentOnly && !IsPresent(id)) continue;
      if (!allClasses && !(ClassOf(id) == *classGuid)) continue;
      AddDevice(*set, id);
    }
  }
  return RegisterSet(std::move(set));
}

WINAPI_EXPORT BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO set) { return DestroySet(set); }

WINAPI_EXPORT BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA data) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  if (index >= set->devices.size()) return Fail(ERROR_NO_MORE_ITEMS);
  const auto& device = set->devices[index];
  data->ClassGuid = device.classGuid;
  data->DevInst = device.devInst;
  data->Reserved = index + 1;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceInstanceIdW(HDEVINFO handle, PSP_DEVINFO_DATA data, PWSTR id, DWORD size,
                                                      PDWORD requiredSize) {
  DeviceInfoEntry* device = FindDevice(handle, data);
  if (!device) return FALSE;
  const DWORD needed = static_cast<DWORD>(device->instanceId.size() + 1);
  if (requiredSize) *requiredSize = needed;
  if (!id || size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(id, device->instanceId.c_str(), needed * sizeof(WCHAR));
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO handle, PSP_DEVINFO_DATA data, DWORD property,
                                                            PDWORD type, PBYTE buffer, DWORD size, PDWORD requiredSize) {
  DeviceInfoEntry* device = FindDevice(handle, data);
  if (!device) return FALSE;
  const PropertyValue* value = PropertyOf(property);
  if (!value) return Fail(ERROR_INVALID_REG_PROPERTY);
  if (!DeviceExists(device->instanceId)) return Fail(ERROR_NO_SUCH_DEVINST);
  DWORD storedType = 0;
  auto bytes = reg::ReadRaw(DeviceKey(device->instanceId), value->name, &storedType);
  if (!bytes) return Fail(ERROR_INVALID_DATA);
  if (type) *type = storedType;
  if (requiredSize) *requiredSize = static_cast<DWORD>(bytes->size());
  if (!buffer || size < bytes->size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, bytes->data(), bytes->size());
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetupDiSetDeviceRegistryPropertyW(HDEVINFO handle, PSP_DEVINFO_DATA data, DWORD property,
                                                            const BYTE* buffer, DWORD size) {
  DeviceInfoEntry* device = FindDevice(handle, data);
  if (!device) return FALSE;
  const PropertyValue* value = PropertyOf(property);
  if (!value || property == SPDRP_CLASS || property == SPDRP_CLASSGUID) return Fail(ERROR_INVALID_REG_PROPERTY);
  if (!DeviceExists(device->instanceId)) return Fail(ERROR_NO_SUCH_DEVINST);
  if (!buffer && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  if (value->type == REG_DWORD && size != 0 && size != sizeof(DWORD)) return Fail(ERROR_INVALID_DATA);
  const LONG error = reg::WriteRaw(DeviceKey(device->instanceId), value->name, value->type, buffer, size);
  return error == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(error));
}

WINAPI_EXPORT BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA data, const GUID* interfaceClass,
                                                      DWORD index, PSP_DEVICE_INTERFACE_DATA interfaceData) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  if (!interfaceClass) return Fail(ERROR_INVALID_PARAMETER);
  if (!interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  std::size_t onlyDevice = SIZE_MAX;
  if (data) {
    DeviceInfoEntry* device = FindDevice(handle, data);
    if (!device) return FALSE;
    onlyDevice = static_cast<std::size_t>(device - set->devices.data());
    // A set made without DIGCF_DEVICEINTERFACE learns a device's interfaces when asked.
    bool known = false;
    for (const auto& itf : set->interfaces) known = known || (itf.device == onlyDevice && itf.interfaceClass == *interfaceClass);
    if (!known)
      for (const auto& entry : InterfacesOfClass(*interfaceClass))
        if (text::EqualsNoCase(entry.instanceId, device->instanceId))
          set->interfaces.push_back({onlyDevice, *interfaceClass, entry.devicePath, entry.active});
  }
  DWORD seen = 0;
  for (std::size_t i = 0; i < set->interfaces.size(); ++i) {
    const auto& itf = set->interfaces[i];
    if (!(itf.interfaceClass == *interfaceClass) || (onlyDevice != SIZE_MAX && itf.device != onlyDevice)) continue;
    if (seen++ < index) continue;
    interfaceData->InterfaceClassGuid = itf.interfaceClass;
    interfaceData->Flags = itf.active ? SPINT_ACTIVE : 0;
    interfaceData->Reserved = i + 1;
    return TRUE;
  }
  return Fail(ERROR_NO_MORE_ITEMS);
}

WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                                           PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size,
                                                           PDWORD requiredSize, PSP_DEVINFO_DATA deviceData) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  if (!interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || interfaceData->Reserved == 0 ||
      interfaceData->Reserved > set->interfaces.size())
    return Fail(ERROR_INVALID_PARAMETER);
  const auto& itf = set->interfaces[interfaceData->Reserved - 1];
  const auto& device = set->devices[itf.device];
  if (!DeviceExists(device.instanceId)) return Fail(ERROR_NO_SUCH_DEVINST);
  const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                          (itf.devicePath.size() + 1) * sizeof(WCHAR));
  if (requiredSize) *requiredSize = needed;
  if (!detail) return Fail(size == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_USER_BUFFER);
  if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return Fail(ERROR_INVALID_USER_BUFFER);
  if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(detail->DevicePath, itf.devicePath.c_str(), (itf.devicePath.size() + 1) * sizeof(WCHAR));
  if (deviceData) {
    if (deviceData->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    deviceData->ClassGuid = device.classGuid;
    deviceData->DevInst = device.devInst;
    deviceData->Reserved = itf.device + 1;
  }
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetupDiGetDeviceInfoListDetailW(HDEVINFO handle, PSP_DEVINFO_LIST_DETAIL_DATA_W detail) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  if (!detail || detail->cbSize != sizeof(SP_DEVINFO_LIST_DETAIL_DATA_W)) return Fail(ERROR_INVALID_USER_BUFFER);
  detail->ClassGuid = set->classGuid;
  detail->RemoteMachineHandle = nullptr;  // the local machine
  detail->RemoteMachineName[0] = 0;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetupDiCallClassInstaller(DWORD function, HDEVINFO handle, PSP_DEVINFO_DATA data) {
  DeviceInfoEntry* device = FindDevice(handle, data);
  if (!device) return FALSE;
  if (function != DIF_REMOVE) return Fail(ERROR_NOT_SUPPORTED);
  if (!DeviceExists(device->instanceId)) return Fail(ERROR_NO_SUCH_DEVINST);
  return RemoveDevice(device->instanceId) ? TRUE : Fail(ERROR_ACCESS_DENIED);
}
