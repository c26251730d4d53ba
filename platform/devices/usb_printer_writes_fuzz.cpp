// Arbitrary bytes as the write log in a virtual USB printer's jobs folder,
// read as a test reads what the printer's device files received: the
// printer (the real program, started once) names its folder in its state,
// and the log there is read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/devices/usb_printer.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"

using namespace korla::devices;

namespace {
constexpr char16_t kUsbId[] = u"USB\\VID_ABCD&PID_0001\\FUZZ";
std::filesystem::path logFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static korla::testing::TempMachine machine;
  UsbPrinterSpec spec;
  spec.usbInstanceId = kUsbId;
  spec.printerInstanceId = u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001";
  if (StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec) <= 0) std::abort();
  const auto state = ReadUsbPrinterState(kUsbId);
  if (!state) std::abort();
  logFile = WriteLogFile(state->jobsFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korla::testing::WriteHostFile(logFile, {reinterpret_cast<const char*>(data), size});
  if (!ReadUsbPrinterState(kUsbId)) std::abort();  // the printer is still there
  (void)ReadUsbPrinterWrites(kUsbId);
  return 0;
}
