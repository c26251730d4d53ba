#include "setup/acceptance/installed_machine.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "platform/devices/usb_printer.h"
#include "platform/devices/wireless_fixture.h"
#include "platform/kernel/text.h"
#include "platform/shell/command_processor_install.h"
#include "platform/testing/spawn.h"
#include "setup/program/install/install_checks.h"

namespace setup::acceptance {

using korla::testing::TestHosts;

namespace {

constexpr int kInstall = 1005, kUsbChoice = 1011, kNetworkChoice = 1012, kPrinters = 1026, kNext = 1020;
const std::string kDeviceId = "MFG:KORLA;MDL:QX-T7730N Series;";
constexpr char16_t kUsbId[] = u"USB\\VID_ABCD&PID_0001\\5&1";

bool Visible(HWND window, int id) {
  const auto control = automation::ReadControl(window, id);
  return control && control->visible;
}

}  // namespace

void PrintTo(const MachineKind& kind, std::ostream* out) { *out << kind.road.name << kind.language.name; }

void InstalledMachineTest::SetUp() {
  SetupAppTestOn::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  auto facts = Facts();
  facts.timeScale = 0.5;  // setup's finished page stays 1.5 s: long enough for its picture
  facts.uiLanguage = language().uiLanguage;
  SetFacts(facts);
  ASSERT_TRUE(korla::shell::InstallCommandProcessor());  // the uninstaller's batch runs in it
  ASSERT_TRUE(korla::devices::WriteWirelessSettings(korla::devices::testing::SampleWirelessSettings()));

  // Printer 1 answers SNMP (the Wi-Fi tool's and the port wizard's probes)
  // and, on the network road, SLP and its raw print port.
  ASSERT_GT(hosts().Start("printer1", {KORLA_BIN_DIR "/korla-snmp-agent", "--device-id", kDeviceId, "--sys-object-id",
                                       ".1.3.6.1.4.1.64210.2.7", "--sys-name", "KORLA QX-T7730N Series"}),
            0);
  if (road().network) {
    ASSERT_GT(hosts().Start("printer1", {KORLA_BIN_DIR "/korla-slp-responder", "--name", "Office", "--device-id", kDeviceId, "--reply-size", "100"}), 0);
    rawPort_ = hosts().Start("printer1", {KORLA_BIN_DIR "/korla-raw-port", "--out", (machine_.root() / "jobs").string(), "--address", "::"});
    ASSERT_GT(rawPort_, 0);
  }
  if (!road().network) {
    ASSERT_NO_FATAL_FAILURE(AttachUsbPrinter());
  }
  before_ = korla::testing::TakeSnapshot(machine_);
}

void InstalledMachineTest::AttachUsbPrinter() {
  if (usbPrinter_ > 0) return;
  korla::devices::UsbPrinterSpec spec;
  spec.usbInstanceId = kUsbId;
  spec.printerInstanceId = u"USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001";
  spec.portNumber = 1;
  usbPrinter_ = korla::devices::StartVirtualUsbPrinter(VIRTUAL_USB_PRINTER, spec, "address=" + TestHosts::PrinterAddress(1) + "\n");
  ASSERT_GT(usbPrinter_, 0);
}

void InstalledMachineTest::TearDown() {
  if (tool_ > 0) {
    kill(tool_, SIGKILL);
    korla::testing::Wait(tool_);
  }
  if (usbPrinter_ > 0) {
    EXPECT_TRUE(korla::devices::StopVirtualUsbPrinter(usbPrinter_));
  }
  SetupAppTestOn::TearDown();
}

void InstalledMachineTest::Install() {
  HANDLE setup = Start(u"");
  HWND frame = FrameOf(setup);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::WaitFor([&] { return Visible(frame, kInstall); }, testing::kEventTimeout));
  Keep(frame, "setup-choice");
  ASSERT_TRUE(automation::Click(frame, road().network ? kNetworkChoice : kUsbChoice));
  ASSERT_TRUE(automation::Click(frame, kInstall));
  if (road().network) {
    ASSERT_TRUE(automation::WaitFor([&] { return Visible(frame, kPrinters); }, testing::kEventTimeout));
    Keep(frame, "setup-printers");
    const auto rows = automation::ReadControl(frame, kPrinters)->cells;
    ASSERT_EQ(rows.size(), 1u) << DebugLog();
    EXPECT_EQ(rows[0][1], korla::text::Utf8ToUtf16(TestHosts::PrinterAddress(1)));
    ASSERT_TRUE(automation::Click(frame, kNext));
  }
  ASSERT_TRUE(testing::WaitForInstallPage(frame));
  // Until the finished page or setup's end, however long a busy machine takes.
  bool finished = false;
  automation::WaitFor([&] {
    finished = Visible(frame, testing::kFinishedText);
    return finished || WaitForSingleObject(setup, 0) != WAIT_TIMEOUT;
  }, 4 * testing::kEventTimeout);
  ASSERT_TRUE(finished) << DebugLog();
  Keep(frame, "setup-finished");
  EXPECT_EQ(ExitCode(setup), 0u);

  printer_ = testing::DefaultPrinter();
  ASSERT_TRUE(printer_.starts_with(kModel)) << korla::text::Utf16ToUtf8(printer_);
  const auto port = testing::PrinterPortAndDriver(printer_);
  ASSERT_TRUE(port);
  EXPECT_EQ(port->first.starts_with(u"USB"), !road().network) << korla::text::Utf16ToUtf8(port->first);
  EXPECT_EQ(testing::RegistryText(u"Software\\KORLA QX-T7730N Series", u"Language"), language().installed);
}

void InstalledMachineTest::Keep(HWND window, const std::string& name) const {
  const auto folder = std::filesystem::path(KORLA_PICTURE_DIR) / (std::string(road().name) + language().name);
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(automation::Settle(window, testing::kEventTimeout)) << name;
  EXPECT_TRUE(automation::SavePicture(window, folder / (name + ".png"))) << name;
}

korla::stream_reader::StreamContents InstalledMachineTest::NextJob() {
  std::filesystem::path job;
  if (road().network) {
    const std::string line = hosts().ReadLine(rawPort_);  // "job PATH ..."
    EXPECT_TRUE(line.starts_with("job ")) << line;
    if (line.starts_with("job ")) job = line.substr(4, line.find(' ', 4) - 4);
  } else {
    const int wanted = ++usbJobs_;
    EXPECT_TRUE(automation::WaitFor([&] {
      const auto state = korla::devices::ReadUsbPrinterState(kUsbId);
      if (!state || state->jobs < wanted) return false;
      job = std::filesystem::path(state->jobsFolder) / ("job" + std::to_string(wanted) + ".prn");
      return true;
    }, testing::kEventTimeout));
  }
  std::ifstream in(job, std::ios::binary);
  return korla::stream_reader::ReadStream(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
}

void InstalledMachineTest::RunTool(const std::vector<std::string>& args) {
  const auto ran = korla::testing::Run(args);
  EXPECT_EQ(ran.exitCode, 0) << args[0] << ": " << ran.out << ran.err;
}

HWND InstalledMachineTest::StartToolWindow(const std::vector<std::string>& args) {
  tool_ = korla::testing::Spawn(args);
  if (tool_ <= 0) return nullptr;
  HWND found = nullptr;
  automation::WaitFor([&] {
    for (const auto& w : automation::ListWindows())
      if (w.processId == static_cast<DWORD>(tool_) && w.visible) found = w.handle;
    int status = 0;
    if (!found && waitpid(tool_, &status, WNOHANG) == tool_) {  // ended without a window
      ADD_FAILURE() << args[1] << " ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " and no window";
      tool_ = -1;
      return true;
    }
    return found != nullptr;
  }, testing::kEventTimeout);
  return found && automation::Settle(found, testing::kEventTimeout) ? found : nullptr;
}

int InstalledMachineTest::ToolExitCode() {
  const int code = korla::testing::Wait(tool_);
  tool_ = -1;
  return code;
}

}  // namespace setup::acceptance
