// USB printers: their place in the device tree, the virtual printer program
// that stands behind each one, and what tests and the spooler say to it.
//
// A USB printer is two device nodes, as Windows has them: the USB device that
// carries the USB printing interface (GUID_DEVINTERFACE_USBPRINT, with the
// "Port Number" of its USB<nnn> port) and, under it, the printer device that
// the USBPRINT enumerator makes. Behind the interface runs one virtual USB
// printer process (tools/virtual-usb-printer), reached over a SOCK_SEQPACKET
// socket in the machine's runtime folder. Opening the interface's device path
// with CreateFileW connects to it; WriteFile, ReadFile and
// DeviceIoControl(IOCTL_USBPRINT_VENDOR_GET_COMMAND) become messages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::devices {

struct UsbPrinterSpec {
  std::u16string usbInstanceId = u"USB\\VID_0000&PID_0000\\0001";  // the device with the printing interface
  std::u16string printerInstanceId;  // its printer device ("USBPRINT\<model>\<instance>"); none when empty
  std::u16string name = u"USB Printer";  // device description and friendly name
  DWORD portNumber = 1;                  // USB001
};

// What a virtual USB printer holds; tests read and set it.
struct UsbPrinterState {
  int sleepTime = 15;                    // minutes
  std::string address = "192.0.2.10";    // first address text of the address reply; also its IPv4 bytes
  std::string address2 = "192.0.2.10";   // second address text
  std::string ssid;                      // the last Wi-Fi settings received
  int securityType = 0;
  std::string key;
  int wifiPages = 0;                     // wireless-information pages printed
  int jobs = 0;                          // print jobs received
  std::string jobsFolder;                // host folder of the received jobs (job<n>.prn)
  int replyStatus = 1;                   // status word of every reply
  int replyLength = 16;                  // bytes of each 16-byte reply actually sent
};

// "key=value" lines; bytes outside printable ASCII, '%' and '=' are written as %XX.
KORLA_EXPORT std::string StateToText(const UsbPrinterState& state);
// Reads the lines over `base`; a line with an unknown key or a bad number refuses the whole text.
KORLA_EXPORT std::optional<UsbPrinterState> StateFromText(std::string_view text, const UsbPrinterState& base = {});

// Writes both device nodes and the interface, present.
KORLA_EXPORT bool PlugUsbPrinter(const UsbPrinterSpec& spec);
// Marks them absent.
KORLA_EXPORT bool UnplugUsbPrinter(const UsbPrinterSpec& spec);

// The socket of the printer behind a USB device.
KORLA_EXPORT std::filesystem::path UsbPrinterSocket(std::u16string_view usbInstanceId);

// Starts the virtual printer program for a spec and returns its pid once the
// printer is plugged in, or -1. `settings` are "key=value" state lines.
KORLA_EXPORT int StartVirtualUsbPrinter(const std::filesystem::path& program, const UsbPrinterSpec& spec,
                                        std::string_view settings = {});
// Stops it; the printer unplugs itself.
KORLA_EXPORT bool StopVirtualUsbPrinter(int pid);

KORLA_EXPORT std::optional<UsbPrinterState> ReadUsbPrinterState(std::u16string_view usbInstanceId);
KORLA_EXPORT bool WriteUsbPrinterState(std::u16string_view usbInstanceId, const UsbPrinterState& state);

// The USB<nnn> ports of the USB printers the tree has seen, plugged in or
// not: a port stays once its printer has been attached, as Windows keeps it.
KORLA_EXPORT std::vector<std::u16string> UsbPortNames();

// Hands a print job to the printer on a USB port ("USB001"): the printer
// whose active interface has that port number. False with the last error set
// when no such printer is attached (ERROR_DEVICE_NOT_CONNECTED) or the transfer fails.
KORLA_EXPORT bool DeliverToUsbPort(std::u16string_view portName, std::string_view bytes);
// The same for the bytes of a host file (a spool file), read piece by piece.
KORLA_EXPORT bool DeliverFileToUsbPort(std::u16string_view portName, const std::filesystem::path& hostFile);

// The messages between a device file and the virtual printer. Each request is
// one packet: an operation byte and its data. Each request gets one reply
// packet: kDone and the reply's data, or kRefused.
namespace usbprint {
inline constexpr char kWrite = 'W';      // data: bytes for the printer; reply: empty
inline constexpr char kRead = 'R';       // data: 32-bit little-endian maximum; reply: the bytes (may be none)
inline constexpr char kVendor = 'V';     // data: request byte, 16-bit big-endian value, 32-bit LE maximum; reply: bytes
inline constexpr char kGetState = 'G';   // reply: the state's text
inline constexpr char kSetState = 'S';   // data: state text; reply: empty
inline constexpr char kJobStart = 'J';   // reply: empty
inline constexpr char kJobData = 'D';    // data: job bytes; reply: empty
inline constexpr char kJobEnd = 'E';     // reply: empty
inline constexpr char kDone = '+';
inline constexpr char kRefused = '-';
inline constexpr std::size_t kMaxPacket = 64 * 1024;
}  // namespace usbprint

}  // namespace korla::devices
