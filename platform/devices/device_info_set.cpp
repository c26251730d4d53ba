#include "platform/devices/device_info_set.h"

#include <map>
#include <memory>
#include <mutex>

namespace korla::devices {
namespace {

struct Sets {
  std::mutex mutex;
  std::map<HDEVINFO, std::unique_ptr<DeviceInfoSet>> live;
};
Sets& sets() {
  static auto* s = new Sets;
  return *s;
}

}  // namespace

HDEVINFO RegisterSet(std::unique_ptr<DeviceInfoSet> set) {
  auto& s = sets();
  std::lock_guard lock(s.mutex);
  HDEVINFO handle = set.get();
  s.live.emplace(handle, std::move(set));
  return handle;
}

bool DestroySet(HDEVINFO handle) {
  auto& s = sets();
  std::lock_guard lock(s.mutex);
  if (s.live.erase(handle) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

DeviceInfoSet* FindSet(HDEVINFO handle) {
  auto& s = sets();
  std::lock_guard lock(s.mutex);
  auto it = s.live.find(handle);
  if (it == s.live.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

DeviceInfoEntry* FindDevice(HDEVINFO handle, const SP_DEVINFO_DATA* data) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return nullptr;
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return nullptr;
  }
  const std::size_t index = data->Reserved;
  if (index == 0 || index > set->devices.size() || set->devices[index - 1].devInst != data->DevInst) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &set->devices[index - 1];
}

}  // namespace korla::devices
