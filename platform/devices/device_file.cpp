#include "platform/devices/device_file.h"

#include "platform/kernel/files.h"
#include "platform/kernel/overlapped.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

namespace {

HANDLE OpenDevice(std::u16string_view name, DWORD, DWORD, DWORD flagsAndAttributes) {
  std::shared_ptr<DeviceFile> file =
      name.substr(0, 4) == u"\\\\?\\" ? OpenUsbPrinterFile(name, flagsAndAttributes) : OpenNamedDevice(name.substr(4));
  return file ? kernel::InsertHandle(std::move(file)) : INVALID_HANDLE_VALUE;
}

// Device names reach this library from CreateFileW once it is loaded.
[[maybe_unused]] const bool kOpenerInstalled = (kernel::SetDeviceOpener(&OpenDevice), true);

}  // namespace

WINAPI_EXPORT BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                          LPDWORD returned, LPOVERLAPPED overlapped) {
  auto object = kernel::LookupHandle(device);
  if (!object) return FALSE;
  auto file = std::dynamic_pointer_cast<DeviceFile>(object);
  if (!file) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if ((inSize && !in) || (outSize && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  const bool ok = file->Control(code, in, inSize, out, outSize, &done);
  if (returned) *returned = done;
  if (overlapped) {  // device requests finish before the call returns
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    kernel::CompleteOverlapped(overlapped, error, done);
    SetLastError(error);
  }
  return ok ? TRUE : FALSE;
}
