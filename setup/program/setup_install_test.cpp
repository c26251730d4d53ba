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

std::optional<std::u16string> RegistryText(std::u16string_view key, std::u16string_view value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::u16string(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  WCHAR text[1024] = {};
  DWORD size = sizeof text;
  const LSTATUS rc = RegQueryValueExW(opened, std::u16string(value).c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(opened);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return std::u16string(text);
}

// A printer's port and driver, or nothing when there is no such printer.
std::optional<std::pair<std::u16string, std::u16string>> PrinterPortAndDriver(std::u16string name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return std::nullopt;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::optional<std::pair<std::u16string, std::u16string>> found;
  if (GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    found.emplace(info->pPortName, info->pDriverName);
  }
  ClosePrinter(printer);
  return found;
}

std::vector<std::u16string> MonitorNames() {
  DWORD needed = 0, count = 0;
  EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<std::u16string> names;
  if (!EnumMonitorsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const MONITOR_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pName);
  return names;
}

std::u16string DefaultPrinter() {
  WCHAR name[512] = {};
  DWORD size = std::size(name);
  return GetDefaultPrinterW(name, &size) ? std::u16string(name) : u"";
}

bool AnyFileNamed(const std::filesystem::path& root, const std::string& name) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().filename() == name) return true;
  return false;
}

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
    const InstallRun run = FollowInstall(frame);
    ASSERT_TRUE(run.finished);
    KeepPicture(frame, "install-finished-enus.png");
    EXPECT_EQ(ExitCode(setup_), 0u);
    EXPECT_EQ(PostedProgress(), posted);
    EXPECT_TRUE(std::is_sorted(run.shown.begin(), run.shown.end())) << ::testing::PrintToString(run.shown);
    ASSERT_FALSE(run.shown.empty());
    EXPECT_EQ(run.shown.back(), 100);

    // The real driver DLLs in the driver directory's "3" folder.
    for (std::u16string_view dll : {u"mq4870dr.dll", u"mq4870ui.dll", u"KVT30enus.dll", u"Flipwise.exe"}) {
      const auto installed = machine_.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + std::u16string(dll));
      EXPECT_EQ(ReadHostFile(installed), ReadHostFile(machine_.Host(PackagePath(u"Driver\\" + std::u16string(dll)))))
          << korla::text::Utf16ToUtf8(dll);
    }
    const auto printer = PrinterPortAndDriver(kModel);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->first, u"USB001");
    EXPECT_EQ(printer->second, kModel);
    EXPECT_EQ(DefaultPrinter(), kModel);

    for (std::u16string_view key : {u"Software\\KORLA QX-T7730N Series", u"Software\\Wow6432Node\\KORLA QX-T7730N Series"})
      EXPECT_EQ(RegistryText(key, u"Language"), u"English") << korla::text::Utf16ToUtf8(key);
    EXPECT_TRUE(RegistryText(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KORLA QX-T7730N Series", u"DisplayName"));
    EXPECT_TRUE(AnyFileNamed(machine_.Host(u"C:\\"), "Uninstall.lnk"));
    EXPECT_TRUE(MachineHas(u"C:\\Program Files\\KORLA\\KVT30\\Driver\\mq4870dr.dll"));
    EXPECT_TRUE(MachineHas(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\SetupCFG.xml"));
    EXPECT_TRUE(MachineHas(u"C:\\Windows\\INF\\oem0.inf"));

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
  const auto monitors = MonitorNames();
  EXPECT_NE(std::find(monitors.begin(), monitors.end(), u"KORLA QX Language Monitor"), monitors.end());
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
    const auto posted = PostedProgress();
    EXPECT_EQ(posted.empty() ? 0 : posted.back(), c.lastProgress);
  }
}

}  // namespace
}  // namespace setup::testing
