// Feeds arbitrary bytes to what the virtual USB printer reads from device
// files: the command frames of one connection, written in two pieces, and the
// state and write-log texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/virtual-usb-printer/acl_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  korla::devices::UsbPrinterState state;
  korla::tools::AclPrinter printer(state);
  const std::size_t half = size / 2;
  printer.Write(bytes.substr(0, half), 0);
  printer.Write(bytes.substr(half), 0);
  (void)printer.Read(4096, 0);
  (void)korla::devices::StateFromText(bytes);
  (void)korla::devices::WritesFromLog(bytes);
  return 0;
}
