// The sleep-time exchange with a virtual USB printer: the frames it receives
// byte for byte, its replies, and printers that refuse, answer short, late or
// never, or are not there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "platform/devices/usb_printer_fixture.h"
#include "platform/kernel/text.h"
#include "ui/dll/usb_printer_queue_fixture.h"
#include "ui/usb/sleep_time_command.h"

namespace korla::ui::testing {
namespace {

using devices::UsbPrinterWrite;
using devices::testing::Header;
using devices::testing::kExit;
using devices::testing::kPrefix;

class SleepTimeCommandTest : public UsbPrinterQueueTest {};

// The three writes of one command on one connection.
std::vector<UsbPrinterWrite> Exchange(int connection, unsigned char command, unsigned parameter) {
  return {{connection, kPrefix}, {connection, Header(command, parameter)}, {connection, kExit}};
}

TEST_F(SleepTimeCommandTest, AskAndSetAreThreeWritesAndTheirRepliesAreRead) {
  Attach("sleepTime=15\n");
  DWORD minutes = 99;
  EXPECT_TRUE(SendSleepTimeCommand(u"Desk", &minutes, false));
  EXPECT_EQ(minutes, 15u);
  minutes = 30;
  EXPECT_TRUE(SendSleepTimeCommand(u"Desk", &minutes, true));
  EXPECT_EQ(minutes, 30u);
  EXPECT_EQ(State().sleepTime, 30);
  auto expected = Exchange(1, 0x83, 0);
  for (auto& write : Exchange(2, 0x82, 30)) expected.push_back(write);
  EXPECT_EQ(Writes(), expected);
}

struct ReplyCase {
  const char* printer;  // state lines
  bool set;
  bool accepted;
  DWORD minutes;  // after the command
};

TEST_F(SleepTimeCommandTest, OnlyAFullAcceptingReplyWithinTheBoundCounts) {
  const ReplyCase cases[] = {
      {"replyStatus=2\n", true, false, 30},                 // refused
      {"replyStatus=2\n", false, false, 7},
      {"replyLength=8\n", false, false, 7},                 // short
      {"replyLength=15\n", true, false, 30},
      {"replyCommand=130\n", false, false, 7},              // echoes another command
      {"replyNever=1\n", false, false, 7},                  // silent
      {"replyDelay=60000\n", false, false, 7},              // long after the bound
      {"replyDelay=900\n", false, true, 15},                // after the pause, within the bound
  };
  Attach("sleepTime=15\n");
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.printer);
    auto state = *devices::StateFromText(std::string("sleepTime=15\n") + c.printer);
    ASSERT_TRUE(devices::WriteUsbPrinterState(spec_.usbInstanceId, state));
    DWORD minutes = c.set ? 30 : 7;
    EXPECT_EQ(SendSleepTimeCommand(u"Desk", &minutes, c.set), c.accepted);
    EXPECT_EQ(minutes, c.minutes);
  }
  // The printer still answers the next connection in full.
  ASSERT_TRUE(devices::WriteUsbPrinterState(spec_.usbInstanceId, *devices::StateFromText("sleepTime=15\n")));
  DWORD minutes = 0;
  EXPECT_TRUE(SendSleepTimeCommand(u"Desk", &minutes, false));
  EXPECT_EQ(minutes, 15u);
}

TEST_F(SleepTimeCommandTest, PrintersOffUsbOrUnpluggedAreNotAsked) {
  Attach("sleepTime=15\n");
  AddPrinterOn(u"Parallel", u"LPT1:");
  for (const char16_t* name : {u"Parallel", u"Nowhere"}) {
    DWORD minutes = 7;
    EXPECT_FALSE(SendSleepTimeCommand(name, &minutes, false)) << text::Utf16ToUtf8(name);
    EXPECT_EQ(minutes, 7u);
  }
  EXPECT_TRUE(devices::UnplugUsbPrinter(spec_));
  DWORD minutes = 7;
  EXPECT_FALSE(SendSleepTimeCommand(u"Desk", &minutes, false));
  EXPECT_TRUE(Writes().empty());
}

// The printer's interface is still listed, but nothing serves it any more:
// the device cannot be opened or answers nothing, and the ask fails at once.
TEST_F(SleepTimeCommandTest, APrinterWhoseProgramDiedAnswersNothing) {
  Attach("sleepTime=15\n");
  ASSERT_EQ(::kill(pid_, SIGKILL), 0);
  ASSERT_EQ(::waitpid(pid_, nullptr, 0), pid_);
  pid_ = -1;
  for (bool set : {false, true}) {
    DWORD minutes = 30;
    EXPECT_FALSE(SendSleepTimeCommand(u"Desk", &minutes, set));
    EXPECT_EQ(minutes, 30u);
  }
  EXPECT_TRUE(devices::UnplugUsbPrinter(spec_));
}

TEST_F(SleepTimeCommandTest, PortAndDriverAreCutToFitAndKeptWhenThePrinterIsMissing) {
  Attach("sleepTime=15\n");
  WCHAR port[kPortNameChars] = u"kept";
  WCHAR driver[kPrinterDriverChars] = u"kept";
  GetPrinterPortAndDriver(u"Nowhere", port, driver);
  EXPECT_EQ(std::u16string(port), u"kept");
  GetPrinterPortAndDriver(u"Desk", port, driver);
  EXPECT_EQ(std::u16string(port), u"USB001");
  EXPECT_EQ(std::u16string(driver), kDriverName);
}

}  // namespace
}  // namespace korla::ui::testing
