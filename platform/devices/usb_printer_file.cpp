// The device file of a USB printer interface: a connection to the virtual
// printer behind it.
#include <cstring>

#include "platform/devices/device_file.h"
#include "platform/devices/fail.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/setupapi.h"
#include "platform/devices/usb_connection.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/text.h"

namespace korla::devices {
namespace {

class UsbPrinterFile : public DeviceFile {
 public:
  explicit UsbPrinterFile(UsbConnection connection) : connection_(std::move(connection)) {}

  bool Write(const void* buffer, DWORD size, DWORD* done) override {
    *done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    constexpr DWORD kChunk = usbprint::kMaxPacket - 1;
    do {
      const DWORD part = std::min(size - *done, kChunk);
      if (!connection_.Request(usbprint::kWrite, std::string_view(bytes + *done, part), nullptr)) return false;
      *done += part;
    } while (*done < size);
    return true;
  }

  bool Read(void* buffer, DWORD size, DWORD* done) override {
    *done = 0;
    std::string reply;
    if (!connection_.Request(usbprint::kRead, LittleEndian(std::min<DWORD>(size, usbprint::kMaxPacket - 1)), &reply)) return false;
    *done = static_cast<DWORD>(std::min<std::size_t>(reply.size(), size));
    std::memcpy(buffer, reply.data(), *done);
    return true;
  }

  bool Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) override {
    if (code != IOCTL_USBPRINT_VENDOR_GET_COMMAND) return Fail(ERROR_INVALID_FUNCTION);
    if (inSize < 3) return Fail(ERROR_INVALID_PARAMETER);
    const auto* request = static_cast<const char*>(in);
    std::string reply;
    if (!connection_.Request(usbprint::kVendor, std::string(request, 3) + LittleEndian(outSize), &reply)) return false;
    *returned = static_cast<DWORD>(std::min<std::size_t>(reply.size(), outSize));
    if (*returned) std::memcpy(out, reply.data(), *returned);
    return true;
  }

 private:
  static std::string LittleEndian(DWORD value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
  }

  UsbConnection connection_;
};

}  // namespace

std::shared_ptr<DeviceFile> OpenUsbPrinterFile(std::u16string_view devicePath) {
  for (const auto& entry : InterfacesOfClass(GUID_DEVINTERFACE_USBPRINT)) {
    if (!text::EqualsNoCase(entry.devicePath, devicePath)) continue;
    if (!entry.active || !IsPresent(entry.instanceId)) break;
    auto connection = UsbConnection::Open(entry.instanceId);
    if (!connection) {
      SetLastError(ERROR_DEVICE_NOT_CONNECTED);
      return nullptr;
    }
    return std::make_shared<UsbPrinterFile>(std::move(*connection));
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

}  // namespace korla::devices
