// setup.exe installing from its package as a person runs it: the Windows XP
// road over USB end to end up to a printed page, and the fatal failures.
#include "setup/program/install_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/devices/services.h"
#include "platform/kernel/text.h"

namespace setup::testing {
namespace {

// Installs for the printer on USB001 through every page, then checks what a
// USB install leaves on any road, the posted progress and a printed page.
class UsbRoadTest : public SetupInstallTest {
 protected:
  void InstallAndPrint(const std::vector<int>& posted) {
    AttachPrinter();
    HWND frame = StartUsbInstall();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitForInstallPage(frame));
    // The bar moves with the timer: this picture is kept for review only.
    std::filesystem::create_directories(KORLA_PICTURE_DIR);
    EXPECT_TRUE(automation::SavePicture(frame, std::filesystem::path(KORLA_PICTURE_DIR) / "install-page-enus.png"));
    const InstallRun run = FollowInstall(frame, setup_);
    ASSERT_TRUE(run.finished);
    KeepPicture(frame, "install-finished-enus.png");
    EXPECT_EQ(ExitCode(setup_), 0u);
    ExpectProgress(run, DebugLog(), posted);
    ExpectProductInstalled(machine_);
    const auto printer = PrinterPortAndDriver(kModel);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->first, u"USB001");
    EXPECT_EQ(printer->second, kModel);
    EXPECT_EQ(DefaultPrinter(), kModel);

    // A test page on the new printer reaches the device and reads back as pages.
    const auto printed = korla::testing::Run({KORLA_BIN_DIR "/korla-print", "--printer", korla::text::Utf16ToUtf8(kModel), "test"});
    ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    std::filesystem::path job;
    ASSERT_TRUE(automation::WaitFor([&] {
      const auto state = korla::devices::ReadUsbPrinterState(printer_.usbInstanceId);
      if (!state || state->jobs < 1) return false;
      job = std::filesystem::path(state->jobsFolder) / "job1.prn";
      return true;
    }));
    const auto pages = machine_.root() / "pages";
    const auto read = korla::testing::Run({KORLA_BIN_DIR "/korla-stream-reader", "--png", pages.string(), job.string()});
    EXPECT_EQ(read.exitCode, 0) << read.out << read.err;
    EXPECT_TRUE(std::filesystem::exists(pages) && !std::filesystem::is_empty(pages)) << read.out;
  }
};

TEST_F(UsbRoadTest, WindowsXpInstallsDriverAndPrinterOnTheDevicesPortAndPrints) {
  UseWindowsXp();
  InstallAndPrint({3, 5, 10, 15, 25, 30, 40, 50, 95, 100});
  EXPECT_TRUE(HasMonitor(u"KORLA QX Language Monitor"));
}

// Waits for the printer class installer's part of plug and play and for the
// package's DIFx library in the install folder.
TEST_F(UsbRoadTest, DISABLED_Windows10InstallsTheDriverPackagesAndPlugAndPlayMakesThePrinter) {
  InstallAndPrint({3, 5, 10, 15, 25, 30, 95, 100});
}

constexpr char16_t kStiServiceMessage[] =
    u"To use the scan function, install the Desktop Experience feature and start the WIA service, then install the "
    u"scanner driver.";

TEST_F(SetupInstallTest, FatalFailuresShowTheirMessageAndEndSetupWithExitCode1) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::u16string message;
    int lastProgress;  // 0: the check before the install page stops it
  } cases[] = {
      // The choice page's check finds it first, with the install step's message.
      {"missing printer INF", [&] { std::filesystem::remove(machine_.Host(PackagePath(u"Driver\\KVT30.inf"))); },
       u"KVT30.infdonot exist", 0},
      {"missing folder to copy",
       [&] { EditConfig("</FOLDER>", "<sourcefolder2temp>Missing</sourcefolder2temp></FOLDER>"); },
       u"Fail to copy files.", 15},
      {"still-image service missing on a multifunction model",
       [&] {
         EditConfig("<Type>0</Type>", "<Type>1</Type>");
         ASSERT_TRUE(korla::devices::RemoveService(u"stisvc"));
       },
       kStiServiceMessage, 3},
      {"still-image service disabled on a multifunction model",
       [&] {
         EditConfig("<Type>0</Type>", "<Type>1</Type>");
         ASSERT_TRUE(korla::devices::AddService({u"stisvc", u"Windows Image Acquisition (WIA)", SERVICE_DISABLED, {}, 1000}));
       },
       kStiServiceMessage, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(korla::machine::DebugLogPath());
    std::filesystem::copy(SETUP_PACKAGE_DIR, machine_.Host(kPackageFolder),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    c.arrange();
    HWND frame = StartUsbInstall();
    ASSERT_NE(frame, nullptr);
    HWND question = nullptr;
    if (c.lastProgress) {
      // No printer attached: the person goes on without one.
      question = MessageBoxOf(setup_);
      ASSERT_NE(question, nullptr);
      ASSERT_TRUE(automation::AnswerMessageBox(question, IDYES));
      ASSERT_TRUE(WaitForInstallPage(frame));
    }
    HWND box = nullptr;
    ASSERT_TRUE(automation::WaitFor([&] {
      for (const auto& w : automation::ListWindows())
        if (w.processId == GetProcessId(setup_) && w.visible && w.className == u"#32770" && w.handle != frame &&
            w.handle != question)
          box = w.handle;
      return box != nullptr;
    }));
    ASSERT_TRUE(automation::Settle(box));
    const auto content = automation::ReadMessageBox(box);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, c.message);
    // The process ends as the box closes, so the click may go unconfirmed;
    // the exit code tells that it arrived.
    automation::AnswerMessageBox(box, IDOK);
    EXPECT_EQ(ExitCode(setup_), 1u);
    const auto posted = PostedProgress(DebugLog());
    EXPECT_EQ(posted.empty() ? 0 : posted.back(), c.lastProgress);
  }
}

}  // namespace
}  // namespace setup::testing
