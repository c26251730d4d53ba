/*
 * Asks a USB printer for a block holding its IPv4 address through a vendor control request. It
 * then formats bytes 152 to 155 of that block after a prefix.
 */
#include "SM/Wardlet/printer_address.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/devices/device_io.h"
#include "ui/usb/usb_device_path.h"

namespace korla::wardlet {
namespace {

constexpr int kAddressOffset = 152;

}  // namespace

bool QueryPrinterAddressVendor(LPCWSTR portName, BYTE (&reply)[kAddressReplyBytes]) {
  // The reply is zeroed first, so every failure leaves a zeroed reply.
  std::fill(std::begin(reply), std::end(reply), BYTE{0});
  WCHAR path[MAX_PATH] = {};
  ui::GetUsbDevicePath(portName, path);
  HANDLE device = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  const BYTE request[3] = {1, 0, 0};  // request 1, value 0
  BYTE output[256] = {};
  DWORD returned = 0;
  // The answer must reach byte 155, which means at least 156 bytes, for the address to be present.
  const bool answered = DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, const_cast<BYTE*>(request),
                                        sizeof request, output, sizeof output - 1, &returned, nullptr) &&
                        returned >= kAddressOffset + 4;
  CloseHandle(device);
  // 172 bytes are copied even when fewer came back; the rest comes from the zero-filled output.
  if (answered) std::copy_n(output, kAddressReplyBytes, reply);
  return answered;
}

std::u16string PrinterAddressText(LPCWSTR prefix, const BYTE (&reply)[kAddressReplyBytes]) {
  std::u16string text(prefix);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += u'.';
    for (char digit : std::to_string(reply[kAddressOffset + i])) text += static_cast<char16_t>(digit);
  }
  // kAddressTextChars counts the terminating zero, so the text keeps at most 255 characters.
  if (text.size() > kAddressTextChars - 1) text.resize(kAddressTextChars - 1);
  return text;
}

}  // namespace korla::wardlet
