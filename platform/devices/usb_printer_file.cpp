// The device file of a USB printer interface: a connection of its own to the
// virtual printer behind it. Writes and vendor requests wait for the printer
// within a bound; a read waits until the printer has a reply for this
// connection, or, on a file opened with FILE_FLAG_OVERLAPPED, stays pending
// until then or until it is cancelled.
#include <algorithm>
#include <cstring>

#include "platform/devices/device_file.h"
#include "platform/devices/fail.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/setupapi.h"
#include "platform/devices/usb_connection.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/files.h"
#include "platform/kernel/overlapped.h"
#include "platform/kernel/text.h"

namespace korla::devices {
namespace {

class UsbPrinterFile : public DeviceFile, public kernel::OverlappedIo {
 public:
  UsbPrinterFile(std::unique_ptr<UsbConnection> connection, bool overlapped)
      : connection_(std::move(connection)), overlapped_(overlapped) {}

  bool Write(const void* buffer, DWORD size, DWORD* done) override {
    *done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    for (;;) {
      const DWORD part = std::min<DWORD>(size - *done, usbprint::kMaxData);
      const bool last = *done + part == size;
      if (!connection_->Request(last ? usbprint::kWrite : usbprint::kWritePart, std::string_view(bytes + *done, part), nullptr))
        return false;
      *done += part;
      if (last) return true;
    }
  }

  bool Read(void* buffer, DWORD size, DWORD* done) override {
    *done = 0;
    std::string reply;
    if (!connection_->Request(usbprint::kRead, ReadRequest(size), &reply, INFINITE)) return false;
    *done = static_cast<DWORD>(std::min<std::size_t>(reply.size(), size));
    std::memcpy(buffer, reply.data(), *done);
    return true;
  }

  bool ReadOverlapped(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
    if (!overlapped_) return Synchronous(overlapped, done, [&](DWORD* n) { return Read(buffer, size, n); });
    kernel::StartOverlapped(overlapped);
    auto* bytes = static_cast<char*>(buffer);
    const bool started = connection_->Start(usbprint::kRead, ReadRequest(size), overlapped,
                                            [bytes, size, overlapped](DWORD error, std::string_view reply) {
                                              const auto n = static_cast<DWORD>(std::min<std::size_t>(reply.size(), size));
                                              if (n) std::memcpy(bytes, reply.data(), n);
                                              kernel::CompleteOverlapped(overlapped, error, n);
                                            });
    if (!started) {
      const DWORD error = GetLastError();
      kernel::CompleteOverlapped(overlapped, error, 0);
      return Fail(error);
    }
    return Fail(ERROR_IO_PENDING);
  }

  // Writes end within their bound, so they complete before the call returns.
  bool WriteOverlapped(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
    return Synchronous(overlapped, done, [&](DWORD* n) { return Write(buffer, size, n); });
  }

  bool Cancel(const OVERLAPPED* overlapped) override { return connection_->Cancel(overlapped); }
  void Wait(const OVERLAPPED* overlapped) override { connection_->Wait(overlapped); }

  bool Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) override {
    if (code != IOCTL_USBPRINT_VENDOR_GET_COMMAND) return Fail(ERROR_INVALID_FUNCTION);
    if (inSize < 3) return Fail(ERROR_INVALID_PARAMETER);
    const auto* request = static_cast<const char*>(in);
    std::string reply;
    if (!connection_->Request(usbprint::kVendor, std::string(request, 3) + usbprint::LittleEndian32(outSize), &reply)) return false;
    *returned = static_cast<DWORD>(std::min<std::size_t>(reply.size(), outSize));
    if (*returned) std::memcpy(out, reply.data(), *returned);
    return true;
  }

 private:
  static std::string ReadRequest(DWORD size) { return usbprint::LittleEndian32(std::min<DWORD>(size, usbprint::kMaxData)); }

  // A transfer done before the call returns, reported in its OVERLAPPED too.
  template <class Transfer>
  static bool Synchronous(OVERLAPPED* overlapped, DWORD* done, Transfer transfer) {
    DWORD n = 0;
    const bool ok = transfer(&n);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (done) *done = n;
    kernel::CompleteOverlapped(overlapped, error, n);
    return ok || Fail(error);
  }

  const std::unique_ptr<UsbConnection> connection_;
  const bool overlapped_;
};

}  // namespace

std::shared_ptr<DeviceFile> OpenUsbPrinterFile(std::u16string_view devicePath, DWORD flagsAndAttributes) {
  for (const auto& entry : InterfacesOfClass(GUID_DEVINTERFACE_USBPRINT)) {
    if (!text::EqualsNoCase(entry.devicePath, devicePath)) continue;
    if (!entry.active || !IsPresent(entry.instanceId)) break;
    auto connection = UsbConnection::Open(entry.instanceId);
    if (!connection) {
      SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return nullptr;
    }
    return std::make_shared<UsbPrinterFile>(std::move(connection), (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

}  // namespace korla::devices
