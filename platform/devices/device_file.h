// Open device files: what CreateFileW gives for a device name.
#pragma once

#include <memory>
#include <string_view>

#include "platform/devices/device_io.h"
#include "platform/kernel/handles.h"

namespace korla::devices {

class DeviceFile : public kernel::KernelObject {
 public:
  // One DeviceIoControl; unknown codes fail with ERROR_INVALID_FUNCTION.
  virtual bool Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) = 0;
};

// Opens the USB printer interface with this device path, for overlapped reads
// when the flags have FILE_FLAG_OVERLAPPED; nullptr (last error set) when
// there is none.
std::shared_ptr<DeviceFile> OpenUsbPrinterFile(std::u16string_view devicePath, DWORD flagsAndAttributes);
// Opens "\\.\<name>" devices other than interfaces; nullptr when unknown.
std::shared_ptr<DeviceFile> OpenNamedDevice(std::u16string_view name);

}  // namespace korla::devices
