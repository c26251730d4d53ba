#include "platform/devices/device_file.h"

namespace korla::devices {

std::shared_ptr<DeviceFile> OpenNamedDevice(std::u16string_view) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

}  // namespace korla::devices
