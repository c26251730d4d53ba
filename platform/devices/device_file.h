// Open device files: what CreateFileW gives for a device name, and the
// device I/O controls they answer.
#pragma once

#include <memory>
#include <string_view>

#include "platform/kernel/handles.h"

#define METHOD_BUFFERED 0
#define FILE_ANY_ACCESS 0
#define CTL_CODE(type, function, method, access) (((type) << 16) | ((access) << 14) | ((function) << 2) | (method))

#define IOCTL_USBPRINT_GET_1284_ID 0x220034u
#define IOCTL_USBPRINT_VENDOR_SET_COMMAND 0x220038u
#define IOCTL_USBPRINT_VENDOR_GET_COMMAND 0x22003Cu

namespace korla::devices {

class DeviceFile : public kernel::KernelObject {
 public:
  // One DeviceIoControl; unknown codes fail with ERROR_INVALID_FUNCTION.
  virtual bool Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) = 0;
};

// Opens the USB printer interface with this device path; nullptr (last error
// set) when there is none.
std::shared_ptr<DeviceFile> OpenUsbPrinterFile(std::u16string_view devicePath);
// Opens "\\.\<name>" devices other than interfaces; nullptr when unknown.
std::shared_ptr<DeviceFile> OpenNamedDevice(std::u16string_view name);

}  // namespace korla::devices

WINAPI_EXPORT BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                          LPDWORD returned, LPOVERLAPPED overlapped);
