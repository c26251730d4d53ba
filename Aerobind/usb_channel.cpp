/*
 * Talks to the supported printer over its USB device file. FindUsbPrinterPort picks the port by
 * matching device instance IDs against the wifi.ini prefixes. IsPrinterPortIdle asks the spooler
 * whether that port has queued jobs. Each command checks that the port name starts with "USB",
 * opens a fresh connection and writes one ACL frame or its parts. The settings and address
 * commands wait a fixed 200 ms, read the reply header, then close the handle. Texts go out in the
 * thread's ANSI code page, and only if they convert both ways unchanged.
 */
#include "Aerobind/usb_channel.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "Aerobind/acl_frame.h"
#include "Aerobind/wifi_ini.h"
#include "ui/usb/usb_device_path.h"

namespace aerobind {
namespace {

constexpr DWORD kReplyWaitMs = 200;
constexpr DWORD kMaxPrintersScanned = 6;
constexpr DWORD kMaxInstanceId = 200;

bool IsUsbPort(LPCWSTR port) { return port && std::u16string_view(port).starts_with(u"USB"); }

// The text in the thread's ANSI code page, or nullopt when the code page
// cannot hold it exactly (a best-fit or default character would change it).
std::optional<std::string> ToThreadAnsi(LPCWSTR text) {
  // A null or empty text gives an empty string, not nullopt, so SendWifiSettings can pass a null
  // key for types that send none.
  if (!text || !*text) return std::string();
  const int wide = lstrlenW(text);
  const int bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, text, wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, text, wide, narrow.data(), bytes, nullptr, nullptr);
  const int back = MultiByteToWideChar(CP_THREAD_ACP, 0, narrow.data(), bytes, nullptr, 0);
  std::u16string roundTrip(static_cast<std::size_t>(std::max(back, 0)), u'\0');
  if (back > 0) MultiByteToWideChar(CP_THREAD_ACP, 0, narrow.data(), bytes, roundTrip.data(), back);
  if (roundTrip != std::u16string_view(text, static_cast<std::size_t>(wide))) return std::nullopt;
  return narrow;
}

// Copies a text into a field, cut to the field's size less one, NUL-terminated.
template <std::size_t N>
void PutField(char (&field)[N], const std::string& text) {
  // For an N-byte field at most N-1 bytes are copied, so the last byte is always NUL and longer
  // texts are cut.
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The printer's device file on a USB port, opened as a new connection.
HANDLE OpenPrinter(LPCWSTR port) {
  WCHAR path[MAX_PATH] = {};
  korla::ui::GetUsbDevicePath(port, path);
  // The share flags let this open coexist with other open handles to the same device.
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE device, std::string_view bytes) {
  DWORD written = 0;
  // A short write counts as failure, just like a failed WriteFile.
  return WriteFile(device, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

DWORD ReadInto(HANDLE device, void* buffer, DWORD size) {
  DWORD got = 0;
  // A failed read returns 0 bytes, so the caller sees it as an empty reply.
  return ReadFile(device, buffer, size, &got, nullptr) ? got : 0;
}

bool MatchesSupportedPrinter(std::u16string_view instanceId) {
  for (const WifiIniEntry& entry : WifiIniEntries()) {
    // Empty prefixes are skipped, since an empty prefix would match every device.
    if (entry.prefix.empty() || instanceId.size() < entry.prefix.size()) continue;
    const std::u16string start(instanceId.substr(0, entry.prefix.size()));
    if (lstrcmpiW(start.c_str(), entry.prefix.c_str()) == 0) return true;
  }
  return false;
}

// The port of a selected printer's first USB printing interface; empty when it has none.
std::u16string PortOfDevice(HDEVINFO set, SP_DEVINFO_DATA& device) {
  SP_DEVICE_INTERFACE_DATA itf{};
  itf.cbSize = sizeof itf;
  std::u16string path, port;
  // Only the device's first USB printing interface (index 0) is looked at.
  if (!SetupDiEnumDeviceInterfaces(set, &device, &GUID_DEVINTERFACE_USBPRINT, 0, &itf)) return {};
  if (!korla::ui::DevicePathOf(set, itf, path)) return {};
  WCHAR classText[40] = {};
  StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, classText, 40);
  if (!korla::ui::PortOfInterface(classText, path, port)) return {};
  return port;
}

}  // namespace

std::u16string FindUsbPrinterPort() {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return {};
  std::u16string port;
  // Only the first six devices enumerated are examined. The loop stops at the first one that
  // matches, even when that device yields no port, so a later supported printer is never reached.
  for (DWORD index = 0; index < kMaxPrintersScanned; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiEnumDeviceInfo(set, index, &device)) break;
    WCHAR instanceId[kMaxInstanceId] = {};
    if (!SetupDiGetDeviceInstanceIdW(set, &device, instanceId, kMaxInstanceId, nullptr)) continue;
    if (!MatchesSupportedPrinter(instanceId)) continue;
    port = PortOfDevice(set, device);
    break;
  }
  SetupDiDestroyDeviceInfoList(set);
  return port;
}

bool IsPrinterPortIdle() {
  const std::u16string port = FindUsbPrinterPort();
  if (port.empty()) return true;
  DWORD needed = 0, count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  // The first call only sizes the buffer. Any outcome other than "buffer too small", including
  // success with no buffer, is treated as idle.
  if (EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return true;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return true;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // The first printer whose port name equals the port decides. Later printers on the same port are
  // not consulted.
  for (DWORD i = 0; i < count; ++i)
    if (printers[i].pPortName && port == printers[i].pPortName) return printers[i].cJobs == 0;
  return true;
}

bool SendWifiSettings(LPCWSTR ssid, LPCWSTR key, LPCWSTR port, int type) {
  if (!IsUsbPort(port)) return false;
  const auto ssidBytes = ToThreadAnsi(ssid);
  // Only types 1 to 3 carry a key. For any other type the key is ignored, so an unconvertible key
  // does not stop a type 0 send.
  const auto keyBytes = ToThreadAnsi(type >= 1 && type <= 3 ? key : nullptr);
  if (!ssidBytes || !keyBytes) return false;

  AclWifiPayload payload{};
  PutField(payload.ssid, *ssidBytes);
  payload.securityType = static_cast<std::uint8_t>(type);
  // Type 1 fills the WEP field; types 2 and 3 fill the WPA field; other types leave both key
  // fields zeroed.
  if (type == 1) PutField(payload.wepKey, *keyBytes);
  else if (type == 2 || type == 3) PutField(payload.wpaKey, *keyBytes);
  const std::string frame = AclFrame(MakeAclHeader(ACL_CMD_SET_WIFI, 0),
                                     std::string_view(reinterpret_cast<const char*>(&payload), sizeof payload));

  HANDLE device = OpenPrinter(port);
  if (device == INVALID_HANDLE_VALUE) return false;
  // The status stays -1 when the write fails, so the function returns true only after a reply that
  // AclReplyStatus reports as 1.
  int status = -1;
  if (WriteAll(device, frame)) {
    Sleep(kReplyWaitMs);
    char reply[sizeof(AclHeader)] = {};
    const DWORD got = ReadInto(device, reply, sizeof reply);
    status = AclReplyStatus(std::string_view(reply, got), ACL_CMD_SET_WIFI);
  }
  CloseHandle(device);
  return status == 1;
}

void PrintWifiInfoPage(LPCWSTR port) {
  if (!IsUsbPort(port)) return;
  HANDLE device = OpenPrinter(port);
  if (device == INVALID_HANDLE_VALUE) return;
  const AclHeader header = MakeAclHeader(ACL_CMD_PRINT_WIFI_PAGE, 2);
  // Three separate writes with their results ignored, and no reply is read back.
  WriteAll(device, AclPrefix());
  WriteAll(device, HeaderBytes(header));
  WriteAll(device, kUniversalExit);
  CloseHandle(device);
}

std::string QueryPrinterAddress(LPCWSTR port, int which) {
  if (!IsUsbPort(port)) return {};
  HANDLE device = OpenPrinter(port);
  if (device == INVALID_HANDLE_VALUE) return {};
  AclAddressReply addresses{};
  WriteAll(device, AclFrame(MakeAclHeader(ACL_CMD_GET_ADDRESS, 2)));
  Sleep(kReplyWaitMs);
  char reply[sizeof(AclHeader)] = {};
  // The address bytes are read only after a non-empty header read; otherwise the zeroed reply
  // gives an empty text.
  if (ReadInto(device, reply, sizeof reply) > 0) ReadInto(device, addresses.bytes, sizeof addresses.bytes);
  CloseHandle(device);
  // Any non-zero `which` reads from the second address offset.
  return AddressText(addresses, which == 0 ? 0 : kSecondAddressOffset);
}

}  // namespace aerobind
