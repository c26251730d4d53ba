// The device information sets behind HDEVINFO values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/devices/setupapi.h"

namespace korla::devices {

struct DeviceInfoEntry {
  std::u16string instanceId;
  GUID classGuid{};
  DEVINST devInst = 0;
};

struct InterfaceInfoEntry {
  std::size_t device = 0;  // index into DeviceInfoSet::devices
  GUID interfaceClass{};
  std::u16string devicePath;
  bool active = false;
};

struct DeviceInfoSet {
  GUID classGuid{};
  std::vector<DeviceInfoEntry> devices;
  std::vector<InterfaceInfoEntry> interfaces;
};

HDEVINFO RegisterSet(std::unique_ptr<DeviceInfoSet> set);
bool DestroySet(HDEVINFO handle);
// The set behind a handle (ERROR_INVALID_HANDLE when none). Sets are used by
// one thread at a time, as SetupAPI requires of its callers.
DeviceInfoSet* FindSet(HDEVINFO handle);
// The device a SP_DEVINFO_DATA names within a set; sets the last error when none.
DeviceInfoEntry* FindDevice(HDEVINFO handle, const SP_DEVINFO_DATA* data);

}  // namespace korla::devices
