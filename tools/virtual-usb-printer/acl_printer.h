// The printer side of the vendor command channel: command frames written to
// the printer, the replies it queues for reading, and the vendor requests of
// the USB printing class.
//
// A command frame is the universal exit (ESC "%-12345X"), "@PJL ENTER
// LANGUAGE=ACL" CR LF, a 16-byte header (00 AC FF <command>, a big-endian
// parameter, ten zero bytes), the command's payload and the universal exit
// again. A reply is 16 bytes: 00 AC FF <command>, a big-endian status (1:
// done), a big-endian value, eight zero bytes; the address reply is followed
// by 240 bytes of address texts. Bytes that do not form a frame are dropped.
//
// Each connection to the printer has its own AclPrinter: its own input and
// replies, over the printer's one state. A reply can be read once the state's
// delay has passed on the machine's clock after its command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/usb_printer.h"

namespace korla::tools {

class AclPrinter {
 public:
  static constexpr unsigned char kSetWifi = 0x80;
  static constexpr unsigned char kSetSleepTime = 0x82;
  static constexpr unsigned char kGetSleepTime = 0x83;
  static constexpr unsigned char kPrintWifiPage = 0x84;
  static constexpr unsigned char kGetAddress = 0x0F;
  static constexpr std::size_t kWifiPayloadSize = 208;
  static constexpr std::size_t kAddressReplySize = 240;
  static constexpr std::size_t kVendorAddressSize = 172;

  explicit AclPrinter(devices::UsbPrinterState& state) : state_(state) {}

  // Bytes written to the printer at machine time `nowMs`.
  void Write(std::string_view bytes, std::uint64_t nowMs);
  // Takes up to `max` bytes of the replies readable at `nowMs`.
  std::string Read(std::size_t max, std::uint64_t nowMs);
  // When the next reply becomes readable; nullopt when none waits.
  std::optional<std::uint64_t> NextReplyAt() const;
  // A vendor request of the USB printing class; false when the printer stalls it.
  bool Vendor(unsigned request, unsigned value, std::string* reply) const;

 private:
  // Handles one complete frame at the front of the input; false when more bytes are needed.
  bool TakeFrame(std::uint64_t nowMs);
  // Queues a reply with `extra` bytes after its header, unless the printer never answers.
  void Answer(unsigned char command, unsigned value, std::uint64_t nowMs, std::string_view extra = {});
  void Run(unsigned char command, unsigned parameter, std::string_view payload, std::uint64_t nowMs);

  struct Reply {
    std::uint64_t readyAtMs;
    std::string bytes;
  };

  devices::UsbPrinterState& state_;
  std::string input_;
  std::deque<Reply> replies_;
};

}  // namespace korla::tools
