// Tests with a Web Services printer found on the network: the WSD port
// monitor is registered and the port it makes for the device is listed.
#pragma once

#include <string>
#include <string_view>

#include "platform/spooler/port_monitors.h"
#include "platform/spooler/winspool.h"

namespace korla::spooler::testing {

inline constexpr char16_t kWsdMonitor[] = u"WSD Port";

// Registers the WSD port monitor (once) and lists `port` as a device it found.
inline bool AddFoundWsdPort(std::u16string_view port) {
  std::u16string monitor = kWsdMonitor, dll(kWsdPortMonitorDll);
  MONITOR_INFO_2W info{monitor.data(), nullptr, dll.data()};
  if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) && GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
    return false;
  const std::u16string ports = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + monitor + u"\\Ports";
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, ports.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::u16string name(port);
  const LSTATUS rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), sizeof(char16_t));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace korla::spooler::testing
