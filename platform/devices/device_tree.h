// The machine's device tree, kept in the registry as Windows keeps it:
//
//   HKLM\SYSTEM\CurrentControlSet\Enum\<enumerator>\<device id>\<instance>
//       HardwareID, CompatibleIDs (REG_MULTI_SZ), Class, ClassGUID, DeviceDesc,
//       FriendlyName, Mfg, Service, Driver (REG_SZ), ConfigFlags (REG_DWORD)
//       \Control           present while the device is plugged in
//       \Device Parameters PortName of a printer device ("USB001")
//   HKLM\SYSTEM\CurrentControlSet\Control\DeviceClasses\{interface class}
//     \##?#<instance id with # for \>#{interface class}   DeviceInstance
//       \#                    SymbolicLink (the interface's device path)
//       \#\Device Parameters  e.g. "Port Number" of a USB printer port
//       \#\Control            Linked = 1 while the interface is active
//
// Tests and tools plug and unplug devices through this interface; SetupAPI
// (setupapi.h) reads the same keys, so every process of the machine sees one
// tree. Writing it needs an elevated administrator, like any write below
// HKEY_LOCAL_MACHINE.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::devices {

inline constexpr std::u16string_view kEnumKey = u"SYSTEM\\CurrentControlSet\\Enum";
inline constexpr std::u16string_view kDeviceClassesKey = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses";

struct DeviceNode {
  std::u16string instanceId;  // "<enumerator>\<device id>\<instance>"
  std::vector<std::u16string> hardwareIds;
  std::vector<std::u16string> compatibleIds;
  std::u16string className;
  GUID classGuid{};
  std::u16string deviceDesc;
  std::u16string friendlyName;
  std::u16string mfg;
  std::u16string service;
  DWORD configFlags = 0;  // a node plugged in again keeps the flags it has
  std::u16string portName;  // a printer device's port, for the printer class installer
};

// One interface a device exposes; a USB printer port carries its port number.
struct DeviceInterface {
  GUID interfaceClass{};
  std::optional<DWORD> portNumber;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case, as StringFromGUID2 writes it.
KORLA_EXPORT std::u16string GuidText(const GUID& guid);
KORLA_EXPORT std::optional<GUID> ParseGuid(std::u16string_view text);

// The instance id split into its three parts; nullopt unless it has exactly three non-empty parts.
KORLA_EXPORT bool IsValidInstanceId(std::u16string_view instanceId);
// HKLM-relative key of a device node.
KORLA_EXPORT std::u16string DeviceKey(std::u16string_view instanceId);
// The device path of an interface: \\?\<instance id with # for \>#{class}, in lower case.
KORLA_EXPORT std::u16string InterfacePath(std::u16string_view instanceId, const GUID& interfaceClass);
// HKLM-relative key of an interface (the device path with # for \ under its class).
KORLA_EXPORT std::u16string InterfaceKey(std::u16string_view devicePath, const GUID& interfaceClass);

// Writes the device node and its interfaces and marks them present; a node
// flagged for reinstall then gets its driver from the store (device_install.h).
KORLA_EXPORT bool PlugDevice(const DeviceNode& node, const std::vector<DeviceInterface>& interfaces = {});
// Marks a device and its interfaces absent; the node stays, as a phantom.
KORLA_EXPORT bool UnplugDevice(std::u16string_view instanceId);
// Removes a device node and its interfaces from the tree.
KORLA_EXPORT bool RemoveDevice(std::u16string_view instanceId);

KORLA_EXPORT bool DeviceExists(std::u16string_view instanceId);
KORLA_EXPORT bool IsPresent(std::u16string_view instanceId);
// Every device node, in the registry's order, with its spelling from the tree.
KORLA_EXPORT std::vector<std::u16string> AllDevices();
// The device paths of a device's interfaces of one class.
KORLA_EXPORT std::vector<std::u16string> DeviceInterfaces(std::u16string_view instanceId, const GUID& interfaceClass);
// The interfaces of a class: (device path, instance id), in the registry's order.
struct InterfaceEntry {
  std::u16string devicePath;
  std::u16string instanceId;
  bool active = false;
};
KORLA_EXPORT std::vector<InterfaceEntry> InterfacesOfClass(const GUID& interfaceClass);

// Tells the programs of the machine that the device tree changed: posts
// WM_DEVICECHANGE with DBT_DEVNODES_CHANGED to their top-level windows.
void NotifyDeviceChange();

}  // namespace korla::devices
