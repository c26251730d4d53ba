// korla-virtual-usb-printer as a process attached to a machine: the jobs it
// keeps outlive an attachment, and no job file takes the place of another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/devices/usb_printer.h"
#include "platform/testing/temp_machine.h"

namespace korla::devices {
namespace {

class VirtualUsbPrinterTest : public korla::testing::MachineTest {
 protected:
  VirtualUsbPrinterTest() {
    spec_.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\5&1";
    spec_.portNumber = 7;
  }
  ~VirtualUsbPrinterTest() override { Detach(); }

  void Attach() {
    pid_ = StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec_);
    ASSERT_GT(pid_, 0);
  }
  void Detach() {
    if (pid_ > 0) {
      EXPECT_TRUE(StopVirtualUsbPrinter(pid_));
    }
    pid_ = -1;
  }
  int Jobs() const {
    const auto state = ReadUsbPrinterState(spec_.usbInstanceId);
    return state ? state->jobs : -1;
  }
  std::filesystem::path Folder() const { return std::filesystem::path(ReadUsbPrinterState(spec_.usbInstanceId)->jobsFolder); }
  static std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  UsbPrinterSpec spec_;
  int pid_ = -1;
};

TEST_F(VirtualUsbPrinterTest, AttachedAgainItNumbersOnAfterTheJobsItKeeps) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  ASSERT_TRUE(DeliverToUsbPort(u"USB007", "first"));
  ASSERT_EQ(Jobs(), 1);
  Detach();

  ASSERT_NO_FATAL_FAILURE(Attach());
  EXPECT_EQ(Jobs(), 1);
  const std::filesystem::path folder = Folder();
  ASSERT_TRUE(DeliverToUsbPort(u"USB007", "second"));
  EXPECT_EQ(Jobs(), 2);
  EXPECT_EQ(Contents(folder / "job1.prn"), "first");
  EXPECT_EQ(Contents(folder / "job2.prn"), "second");

  // A file that took the next job's name meanwhile stays as it is.
  std::ofstream(folder / "job3.prn") << "someone else's";
  ASSERT_TRUE(DeliverToUsbPort(u"USB007", "third"));
  EXPECT_EQ(Jobs(), 4);
  EXPECT_EQ(Contents(folder / "job3.prn"), "someone else's");
  EXPECT_EQ(Contents(folder / "job4.prn"), "third");
}

}  // namespace
}  // namespace korla::devices
