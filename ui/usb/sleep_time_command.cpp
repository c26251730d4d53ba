#include "ui/usb/sleep_time_command.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/kernel/overlapped.h"
#include "platform/spooler/winspool.h"
#include "ui/usb/sleep_time_frame.h"
#include "ui/usb/usb_device_path.h"

namespace korla::ui {
namespace {

template <std::size_t N>
void CopyCut(WCHAR (&target)[N], LPCWSTR source) {
  if (!source) return;
  std::size_t i = 0;
  for (; i + 1 < N && source[i]; ++i) target[i] = source[i];
  target[i] = 0;
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

void WriteAll(HANDLE device, HANDLE event, const void* bytes, std::size_t size) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  DWORD written = 0;
  if (!WriteFile(device, bytes, static_cast<DWORD>(size), nullptr, &overlapped) && GetLastError() == ERROR_IO_PENDING)
    GetOverlappedResult(device, &overlapped, &written, TRUE);
}

// One read of the reply, waited for at most the bound; a read still pending
// then is cancelled, and its end waited for, before the buffer goes away.
bool ReadReply(HANDLE device, HANDLE event, std::array<unsigned char, kAclReplySize>& reply, DWORD& got) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  got = 0;
  if (!ReadFile(device, reply.data(), static_cast<DWORD>(reply.size()), nullptr, &overlapped)) {
    if (GetLastError() != ERROR_IO_PENDING) return false;
    if (WaitForSingleObject(event, kSleepTimeReplyBound) != WAIT_OBJECT_0) CancelIoEx(device, &overlapped);
  }
  return GetOverlappedResult(device, &overlapped, &got, TRUE) != FALSE;
}

}  // namespace

void GetPrinterPortAndDriver(LPCWSTR printerName, WCHAR (&port)[kPortNameChars], WCHAR (&driver)[kPrinterDriverChars]) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    CopyCut(port, info->pPortName);
    CopyCut(driver, info->pDriverName);
  }
  ClosePrinter(printer);
}

bool SendSleepTimeCommand(LPCWSTR printerName, DWORD* minutes, bool set) {
  WCHAR port[kPortNameChars] = {};
  WCHAR driver[kPrinterDriverChars] = {};
  GetPrinterPortAndDriver(printerName, port, driver);
  if (std::u16string_view(port).substr(0, 3) != u"USB") return false;
  WCHAR path[MAX_PATH] = {};
  if (!GetUsbDevicePath(port, path)) return false;
  UniqueHandle device(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
  if (device.get() == INVALID_HANDLE_VALUE) {
    device.release();
    return false;
  }
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return false;

  const unsigned char command = set ? ACL_CMD_SET_SLEEP_TIME : ACL_CMD_GET_SLEEP_TIME;
  const AclHeader header = MakeAclHeader(command, set ? static_cast<std::uint16_t>(*minutes) : 0);
  WriteAll(device.get(), event.get(), kEnterAcl.data(), kEnterAcl.size());
  WriteAll(device.get(), event.get(), header.data(), header.size());
  WriteAll(device.get(), event.get(), kUniversalExit.data(), kUniversalExit.size());

  Sleep(kSleepTimeReplyPause);
  std::array<unsigned char, kAclReplySize> reply{};
  DWORD got = 0;
  if (!ReadReply(device.get(), event.get(), reply, got)) return false;
  const auto value = AcceptedReplyValue(std::span(reply.data(), got), command);
  if (!value) return false;
  if (!set) *minutes = *value;
  return true;
}

}  // namespace korla::ui
