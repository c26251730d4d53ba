// USB printers: their place in the device tree, the virtual printer program
// that stands behind each one, and what tests and the spooler say to it.
//
// A USB printer is two device nodes, as Windows has them: the USB device that
// carries the USB printing interface (GUID_DEVINTERFACE_USBPRINT, with the
// "Port Number" of its USB<nnn> port) and, under it, the printer device that
// the USBPRINT enumerator makes. Behind the interface runs one virtual USB
// printer process (tools/virtual-usb-printer), reached over a SOCK_SEQPACKET
// socket in the machine's runtime folder. Opening the interface's device path
// with CreateFileW makes a connection of its own, with its own input and
// replies; WriteFile, ReadFile and DeviceIoControl(IOCTL_USBPRINT_VENDOR_GET_COMMAND)
// become messages on it. The printer logs each connection's writes.
#pragma once

#include <cstdint>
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
  // A multifunction printer also shows its scanner (&MI_01), fax (&MI_02, a
  // printing interface on the next port with a "<model>_Fax" printer device)
  // and web-server (&MI_03) functions.
  bool multifunction = false;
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
  int replyDelay = 0;                    // machine milliseconds before a reply can be read
  int replyNever = 0;                    // 1: commands take effect but are never answered
  int replyCommand = -1;                 // the command byte replies echo; -1: the command's own
};

// One WriteFile on a device file, as the printer logged it.
struct UsbPrinterWrite {
  int connection = 0;  // the printer numbers its connections from 1 in the order they were made
  std::string bytes;
  bool operator==(const UsbPrinterWrite&) const = default;
};

// "key=value" lines; bytes outside printable ASCII, '%' and '=' are written as %XX.
KORLA_EXPORT std::string StateToText(const UsbPrinterState& state);
// Reads the lines over `base`; a line with an unknown key or a bad number refuses the whole text.
KORLA_EXPORT std::optional<UsbPrinterState> StateFromText(std::string_view text, const UsbPrinterState& base = {});

// The write log: a line "<connection> <bytes in hex>" per write.
KORLA_EXPORT std::string WriteLogLine(const UsbPrinterWrite& write);
// Reads the log; a malformed line, or more than 2^16 writes, refuses the whole text.
KORLA_EXPORT std::optional<std::vector<UsbPrinterWrite>> WritesFromLog(std::string_view text);
// The file of the write log in the printer's jobs folder.
KORLA_EXPORT std::filesystem::path WriteLogFile(const std::filesystem::path& jobsFolder);

// Writes both device nodes and the interface, present.
KORLA_EXPORT bool PlugUsbPrinter(const UsbPrinterSpec& spec);
// Marks them absent.
KORLA_EXPORT bool UnplugUsbPrinter(const UsbPrinterSpec& spec);

// The socket of the printer behind a USB device.
KORLA_EXPORT std::filesystem::path UsbPrinterSocket(std::u16string_view usbInstanceId);

// Starts the virtual printer program for a spec and returns its pid once the
// printer is plugged in, or -1. `settings` are "key=value" state lines. The
// printer ends with the calling thread's process, should it not be stopped.
KORLA_EXPORT int StartVirtualUsbPrinter(const std::filesystem::path& program, const UsbPrinterSpec& spec,
                                        std::string_view settings = {});
// Stops it; the printer unplugs itself.
KORLA_EXPORT bool StopVirtualUsbPrinter(int pid);

KORLA_EXPORT std::optional<UsbPrinterState> ReadUsbPrinterState(std::u16string_view usbInstanceId);
KORLA_EXPORT bool WriteUsbPrinterState(std::u16string_view usbInstanceId, const UsbPrinterState& state);
// Every write the printer's device files received, in order.
KORLA_EXPORT std::optional<std::vector<UsbPrinterWrite>> ReadUsbPrinterWrites(std::u16string_view usbInstanceId);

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
// one packet: an operation byte, a 32-bit little-endian tag and its data.
// Each request gets one reply packet, which may come after replies to later
// requests: kDone, kRefused or kCancelled, the request's tag and the reply's data.
namespace usbprint {
inline constexpr char kWrite = 'W';      // data: bytes for the printer, ending one write; reply: empty
inline constexpr char kWritePart = 'P';  // data: bytes of a write that goes on in the next request; reply: empty
inline constexpr char kRead = 'R';       // data: 32-bit maximum; reply: the bytes, once the printer has some
inline constexpr char kCancel = 'C';     // data: a pending read's tag, which is answered kCancelled first; reply: empty
inline constexpr char kVendor = 'V';     // data: request byte, 16-bit big-endian value, 32-bit maximum; reply: bytes
inline constexpr char kGetState = 'G';   // reply: the state's text
inline constexpr char kSetState = 'S';   // data: state text; reply: empty
inline constexpr char kJobStart = 'J';   // reply: empty
inline constexpr char kJobData = 'D';    // data: job bytes; reply: empty
inline constexpr char kJobEnd = 'E';     // reply: empty
inline constexpr char kDone = '+';
inline constexpr char kRefused = '-';
inline constexpr char kCancelled = 'x';
inline constexpr std::size_t kTagSize = 4;
inline constexpr std::size_t kMaxPacket = 64 * 1024;
// The most data one request or reply carries.
inline constexpr std::size_t kMaxData = kMaxPacket - 1 - kTagSize;

inline std::string LittleEndian32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}
// The first four bytes as a little-endian number; missing bytes count as zero.
inline std::uint32_t ReadLittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}
}  // namespace usbprint

}  // namespace korla::devices
