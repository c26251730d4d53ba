#include "platform/devices/device_tree.h"

#include <cstdio>

#include "platform/devices/device_install.h"
#include "platform/devices/registry_values.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"

namespace korla::devices {
namespace {

std::u16string Join(std::u16string_view a, std::u16string_view b) { return std::u16string(a) + u"\\" + std::u16string(b); }

std::u16string HashesForBackslashes(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c == u'\\') c = u'#';
  return out;
}

std::u16string ClassKey(const GUID& interfaceClass) { return Join(kDeviceClassesKey, GuidText(interfaceClass)); }

}  // namespace

std::u16string GuidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3, g.Data4[0],
                g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text::Utf8ToUtf16(text);
}

std::optional<GUID> ParseGuid(std::u16string_view text) {
  if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return std::nullopt;
  const std::string s = text::Utf16ToUtf8(text);
  unsigned d1, d2, d3, b[8];
  char end = 0;
  if (std::sscanf(s.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                  &b[6], &b[7], &end) != 12 ||
      end != '}')
    return std::nullopt;
  for (std::size_t i : {9u, 14u, 19u, 24u})
    if (s[i] != '-') return std::nullopt;
  GUID g{d1, static_cast<WORD>(d2), static_cast<WORD>(d3), {}};
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<BYTE>(b[i]);
  return g;
}

bool IsValidInstanceId(std::u16string_view id) {
  const auto first = id.find(u'\\');
  if (first == 0 || first == std::u16string_view::npos) return false;
  const auto second = id.find(u'\\', first + 1);
  if (second == std::u16string_view::npos || second == first + 1 || second + 1 >= id.size()) return false;
  return id.find(u'\\', second + 1) == std::u16string_view::npos;
}

std::u16string DeviceKey(std::u16string_view instanceId) { return Join(kEnumKey, instanceId); }

// Lower case, as SetupAPI gives device paths.
std::u16string InterfacePath(std::u16string_view instanceId, const GUID& interfaceClass) {
  std::u16string path = u"\\\\?\\" + HashesForBackslashes(instanceId) + u"#" + GuidText(interfaceClass);
  for (auto& c : path) c = text::ToLower(c);
  return path;
}

std::u16string InterfaceKey(std::u16string_view devicePath, const GUID& interfaceClass) {
  return Join(ClassKey(interfaceClass), HashesForBackslashes(devicePath));
}

bool PlugDevice(const DeviceNode& node, const std::vector<DeviceInterface>& interfaces) {
  if (!IsValidInstanceId(node.instanceId)) return false;
  const std::u16string key = DeviceKey(node.instanceId);
  registry::Transaction transaction;
  const DWORD configFlags = reg::ReadDword(key, u"ConfigFlags").value_or(node.configFlags);
  bool ok = reg::WriteMultiString(key, u"HardwareID", node.hardwareIds) &&
            reg::WriteMultiString(key, u"CompatibleIDs", node.compatibleIds) && reg::WriteString(key, u"Class", node.className) &&
            reg::WriteString(key, u"ClassGUID", GuidText(node.classGuid)) && reg::WriteString(key, u"DeviceDesc", node.deviceDesc) &&
            reg::WriteString(key, u"Mfg", node.mfg) && reg::WriteDword(key, u"ConfigFlags", configFlags) &&
            reg::CreateKey(Join(key, u"Control"));
  if (ok && !node.friendlyName.empty()) ok = reg::WriteString(key, u"FriendlyName", node.friendlyName);
  if (ok && !node.service.empty()) ok = reg::WriteString(key, u"Service", node.service);
  if (ok && !node.portName.empty()) ok = reg::WriteString(Join(key, u"Device Parameters"), u"PortName", node.portName);
  for (const auto& itf : interfaces) {
    if (!ok) break;
    const std::u16string path = InterfacePath(node.instanceId, itf.interfaceClass);
    const std::u16string ikey = InterfaceKey(path, itf.interfaceClass);
    ok = reg::WriteString(ikey, u"DeviceInstance", node.instanceId) && reg::WriteString(Join(ikey, u"#"), u"SymbolicLink", path) &&
         reg::WriteDword(Join(ikey, u"#\\Control"), u"Linked", 1);
    if (ok && itf.portNumber) {
      const std::u16string params = Join(ikey, u"#\\Device Parameters");
      ok = reg::WriteDword(params, u"Port Number", *itf.portNumber) && reg::WriteString(params, u"Base Name", u"USB");
    }
  }
  if (!ok || transaction.Commit() != ERROR_SUCCESS) return false;
  ReinstallFlaggedDevice(node.instanceId);
  NotifyDeviceChange();
  return true;
}

namespace {

// The interface keys that belong to a device, across every interface class.
std::vector<std::u16string> InterfaceKeysOf(std::u16string_view instanceId) {
  std::vector<std::u16string> keys;
  for (const auto& cls : reg::SubKeys(kDeviceClassesKey)) {
    const std::u16string classKey = Join(kDeviceClassesKey, cls);
    for (const auto& itf : reg::SubKeys(classKey)) {
      const std::u16string key = Join(classKey, itf);
      auto owner = reg::ReadString(key, u"DeviceInstance");
      if (owner && text::EqualsNoCase(*owner, instanceId)) keys.push_back(key);
    }
  }
  return keys;
}

}  // namespace

bool UnplugDevice(std::u16string_view instanceId) {
  if (!IsValidInstanceId(instanceId) || !DeviceExists(instanceId)) return false;
  registry::Transaction transaction;
  bool ok = reg::DeleteTree(Join(DeviceKey(instanceId), u"Control"));
  for (const auto& key : InterfaceKeysOf(instanceId)) ok = ok && reg::DeleteTree(Join(key, u"#\\Control"));
  if (!ok || transaction.Commit() != ERROR_SUCCESS) return false;
  NotifyDeviceChange();
  return true;
}

bool RemoveDevice(std::u16string_view instanceId) {
  if (!IsValidInstanceId(instanceId) || !DeviceExists(instanceId)) return false;
  registry::Transaction transaction;
  bool ok = reg::DeleteTree(DeviceKey(instanceId));
  for (const auto& key : InterfaceKeysOf(instanceId)) ok = ok && reg::DeleteTree(key);
  if (!ok || transaction.Commit() != ERROR_SUCCESS) return false;
  NotifyDeviceChange();
  return true;
}

bool DeviceExists(std::u16string_view instanceId) {
  return IsValidInstanceId(instanceId) && reg::KeyExists(DeviceKey(instanceId));
}

bool IsPresent(std::u16string_view instanceId) {
  return IsValidInstanceId(instanceId) && reg::KeyExists(Join(DeviceKey(instanceId), u"Control"));
}

std::vector<std::u16string> AllDevices() {
  std::vector<std::u16string> ids;
  for (const auto& enumerator : reg::SubKeys(kEnumKey))
    for (const auto& device : reg::SubKeys(Join(kEnumKey, enumerator)))
      for (const auto& instance : reg::SubKeys(Join(Join(kEnumKey, enumerator), device)))
        ids.push_back(Join(Join(enumerator, device), instance));
  return ids;
}

std::vector<InterfaceEntry> InterfacesOfClass(const GUID& interfaceClass) {
  std::vector<InterfaceEntry> entries;
  const std::u16string classKey = ClassKey(interfaceClass);
  for (const auto& itf : reg::SubKeys(classKey)) {
    const std::u16string key = Join(classKey, itf);
    auto owner = reg::ReadString(key, u"DeviceInstance");
    auto path = reg::ReadString(Join(key, u"#"), u"SymbolicLink");
    if (!owner || !path) continue;
    entries.push_back({*path, *owner, reg::ReadDword(Join(key, u"#\\Control"), u"Linked").value_or(0) == 1});
  }
  return entries;
}

std::vector<std::u16string> DeviceInterfaces(std::u16string_view instanceId, const GUID& interfaceClass) {
  std::vector<std::u16string> paths;
  for (const auto& entry : InterfacesOfClass(interfaceClass))
    if (text::EqualsNoCase(entry.instanceId, instanceId)) paths.push_back(entry.devicePath);
  return paths;
}

}  // namespace korla::devices
