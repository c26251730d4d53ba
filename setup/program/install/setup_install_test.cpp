// setup.exe installing from its package as a person runs it: each road end
// to end up to a printed page, and the fatal failures.
#include "setup/program/install/install_fixture.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/devices/device_tree.h"
#include "platform/devices/services.h"
#include "platform/devices/setupapi.h"
#include "platform/kernel/text.h"

namespace setup::testing {
namespace {

// One way through the installer: the system, the package and what it installs for.
struct Road {
  const char* name;
  bool windowsXp;
  bool multifunction;
  std::vector<int> posted;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

const Road kRoads[] = {
    {"WindowsXpUsb", true, false, {3, 5, 10, 15, 25, 30, 40, 50, 95, 100}},
    {"Windows10Usb", false, false, {3, 5, 10, 15, 25, 30, 95, 100}},
    {"WindowsXpUsbMultifunction", true, true, {3, 5, 10, 15, 25, 30, 40, 50, 95, 100}},
    {"Windows10UsbMultifunction", false, true, {3, 5, 10, 15, 25, 30, 95, 100}},
};

constexpr char16_t kScannerId[] = u"USB\\VID_ABCD&PID_0001&MI_01\\5&1&0001";
constexpr char16_t kFaxPrinterId[] = u"USBPRINT\\KORLAQX-T7730N_Fax\\7&1&0&USB001";

// Installs for the printer on USB001 through every page, checks what the road
// leaves on the machine and the posted progress, then prints a test page on
// the new printer and reads back what the device received.
class RoadTest : public SetupInstallTest, public ::testing::WithParamInterface<Road> {
 protected:
  void SetUp() override {
    SetupInstallTest::SetUp();
    if (GetParam().windowsXp) UseWindowsXp();
    if (GetParam().multifunction) UseMultifunctionPackage();
  }
  void TearDown() override {
    if (wizard_ > 0) {
      kill(wizard_, SIGTERM);
      korla::testing::Wait(wizard_);
    }
    SetupInstallTest::TearDown();
  }
  void CheckPrinterParts() {
    // The print processor waits in the driver directory for the network roads' registration.
    EXPECT_EQ(ReadHostFile(machine_.Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\KVT30pp.dll")), PackageFile(machine_, u"Driver\\KVT30pp.dll"));
    const auto printer = PrinterPortAndDriver(kModel);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->first, u"USB001");
    EXPECT_EQ(printer->second, kModel);
    EXPECT_EQ(DefaultPrinter(), kModel);
    EXPECT_TRUE(HasMonitor(u"KORLA QX Language Monitor"));
    EXPECT_EQ(DriverInfText(machine_, printer_.printerInstanceId), PackageFile(machine_, u"Driver\\KVT30.inf"));

    ExpectProductInstalled(machine_);
  }

  void CheckMultifunctionParts() {
    EXPECT_EQ(DriverInfText(machine_, kScannerId), PackageFile(machine_, u"x64\\Scan\\KVT30scan.inf"));
    EXPECT_EQ(DriverInfText(machine_, kFaxPrinterId), PackageFile(machine_, u"Fax\\KVT30fax.inf"));
    const auto fax = PrinterPortAndDriver(kFaxPrinter);
    ASSERT_TRUE(fax);
    EXPECT_EQ(fax->first, u"USB002");
    EXPECT_EQ(fax->second, kFaxPrinter);
    if (GetParam().windowsXp) {
      // The scanner INFs staged and the fax INF moved into the INF folder; no web-server step on this road.
      EXPECT_TRUE(InfStaged(machine_, u"x64\\Scan\\KVT30scan.inf"));
      EXPECT_TRUE(InfStaged(machine_, u"Fax\\KVT30fax.inf"));
      EXPECT_FALSE(std::filesystem::exists(machine_.Host(std::u16string(kMultifunctionFolder) + u"Fax\\KVT30fax.inf")));
      EXPECT_EQ(DriverInfOf(kWebServerId), u"");
    } else {
      EXPECT_EQ(DriverInfText(machine_, kWebServerId), PackageFile(machine_, u"EWS\\KVT30EWS.inf"));
    }
    EXPECT_TRUE(WaitForDebugText("push-scan monitor ran"));
    ExpectScanPartsInstalled(machine_, DebugLog());
  }

  void PrintATestPage() {
    const auto printed = PrintTestPage(kModel);
    ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    std::filesystem::path job;
    ASSERT_TRUE(automation::WaitFor([&] {
      const auto state = korla::devices::ReadUsbPrinterState(printer_.usbInstanceId);
      if (!state || state->jobs < 1) return false;
      job = std::filesystem::path(state->jobsFolder) / "job1.prn";
      return true;
    }, kEventTimeout));
    ExpectJobReadsAsPages(machine_, job);
  }

  int wizard_ = -1;
};

TEST_P(RoadTest, InstallsWhatTheRoadNamesAndTheNewPrinterPrints) {
  const Road& road = GetParam();
  AttachPrinter();
  // Plug and play's new-hardware wizard windows, which setup closes on a multifunction install.
  if (road.multifunction) {
    wizard_ = korla::testing::Spawn({HARDWARE_WIZARD, "2"});
    ASSERT_GT(wizard_, 0);
    ASSERT_TRUE(automation::WaitFor([] {
      int shown = 0;
      for (const auto& w : automation::ListWindows()) shown += w.visible && w.text == u"Found New Hardware Wizard";
      return shown == 2;
    }, kEventTimeout));
  }
  HWND frame = StartUsbInstall();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(WaitForInstallPage(frame));
  // The bar moves with the timer: this picture is kept for review only.
  std::filesystem::create_directories(KORLA_PICTURE_DIR);
  EXPECT_TRUE(automation::SavePicture(frame, std::filesystem::path(KORLA_PICTURE_DIR) / "install-page-enus.png"));
  const InstallRun run = FollowInstall(frame, setup_);
  ASSERT_TRUE(run.finished) << DebugLog();
  KeepPicture(frame, "install-finished-enus.png");
  EXPECT_EQ(ExitCode(setup_), 0u);
  ExpectProgress(run, DebugLog(), road.posted);
  if (wizard_ > 0) {
    EXPECT_EQ(korla::testing::Wait(wizard_), 0);  // both windows closed
    wizard_ = -1;
  }

  CheckPrinterParts();
  if (road.multifunction) CheckMultifunctionParts();
  PrintATestPage();
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

constexpr char16_t kPlusModel[] = u"KORLA QX-T7730N Series Plus";
constexpr char16_t kModelDevice[] = u"USBPRINT\\KORLAQX-T7730N\\7&1";
constexpr char16_t kModelFaxDevice[] = u"USBPRINT\\KORLAQX-T7730N_Fax\\7&2";
constexpr char16_t kPlusDevice[] = u"USBPRINT\\KORLAPLUS\\7&3";
constexpr char16_t kPlusFaxDevice[] = u"USBPRINT\\KORLAPLUS_Fax\\7&4";
constexpr char16_t kProDevice[] = u"USBPRINT\\KORLAPRO\\7&5";
constexpr char16_t kProFaxDevice[] = u"USBPRINT\\KORLAPRO_Fax\\7&6";

// Whether a device's configuration flags ask plug and play to install it again.
bool MarkedForReinstall(const std::u16string& id) {
  HKEY key = nullptr;
  DWORD flags = 0, size = sizeof flags;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, korla::devices::DeviceKey(id).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegQueryValueExW(key, u"ConfigFlags", nullptr, nullptr, reinterpret_cast<BYTE*>(&flags), &size);
  RegCloseKey(key);
  return flags & CONFIGFLAG_REINSTALL;
}

// Three models, the second chosen, no printer attached: the install marks the
// other models' devices and their fax devices, and, as DIFx finds no device
// for the driver package, the chosen model's devices but not its fax devices.
TEST_F(SetupInstallTest, TheInstallMarksTheOtherModelsDevicesAndWithoutAPrinterTheChosenOnes) {
  EditConfig("</MODEL>", "<Model_Info type=\"3\">KORLA QX-T7730N Series Plus</Model_Info>"
                         "<Model_Info type=\"3\">KORLA QX-T7730N Series Pro</Model_Info></MODEL>");
  EditConfig("</DEVICEFLAG>", "<Flag ID=\"KORLA QX-T7730N Series Plus\">USBPRINT\\KORLAPLUS</Flag>"
                              "<Flag ID=\"KORLA QX-T7730N Series Pro\">USBPRINT\\KORLAPRO</Flag></DEVICEFLAG>");
  for (const char16_t* id : {kModelDevice, kModelFaxDevice, kPlusDevice, kPlusFaxDevice, kProDevice, kProFaxDevice}) {
    korla::devices::DeviceNode node;
    node.instanceId = id;
    node.classGuid = GUID_DEVCLASS_PRINTER;
    ASSERT_TRUE(korla::devices::PlugDevice(node));
  }
  setup_ = Start(u"");
  HWND frame = ChoicePageOf(setup_);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(automation::ChooseItem(frame, 1010, kPlusModel));
  ASSERT_TRUE(automation::Click(frame, kUsbChoice));
  ASSERT_TRUE(automation::Click(frame, kInstallButton));
  ASSERT_TRUE(GoOnWithoutPrinter(frame));
  ASSERT_TRUE(FollowInstall(frame, setup_).finished) << DebugLog();
  for (const char16_t* id : {kModelDevice, kModelFaxDevice, kPlusDevice, kProDevice, kProFaxDevice})
    EXPECT_TRUE(MarkedForReinstall(id)) << korla::text::Utf16ToUtf8(id);
  EXPECT_FALSE(MarkedForReinstall(kPlusFaxDevice));
}

// The multifunction printer was plugged in once and is away while setup
// runs: DIFx finds no device for the driver and fax packages, so setup flags
// the model's devices and those of every fax printer named with a device-flag
// text, and when the printer comes back plug and play gives the printer and
// fax devices their drivers from the store.
TEST_F(SetupInstallTest, WithoutThePrinterTheDriverAndFaxDevicesAreFlaggedAndGetTheirDriversWhenItReturns) {
  UseMultifunctionPackage();
  EditConfig("</FaxName>", "<FaxModel ID=\"KORLA QX-T7730N Series Plus\">KORLA Plus Fax</FaxModel>"
                           "<FaxModel ID=\"KORLA QX-T7730N Series Pro\">KORLA Pro Fax</FaxModel></FaxName>");
  EditConfig("</DEVICEFLAG>", "<Flag ID=\"KORLA Plus Fax\">USBPRINT\\KORLAPLUS_Fax</Flag></DEVICEFLAG>");
  for (const char16_t* id : {kPlusFaxDevice, kProFaxDevice}) {
    korla::devices::DeviceNode node;
    node.instanceId = id;
    node.classGuid = GUID_DEVCLASS_PRINTER;
    ASSERT_TRUE(korla::devices::PlugDevice(node));
  }
  AttachPrinter();
  ASSERT_TRUE(korla::devices::StopVirtualUsbPrinter(printerPid_));
  printerPid_ = -1;
  HWND frame = StartUsbInstall();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(GoOnWithoutPrinter(frame));
  ASSERT_TRUE(FollowInstall(frame, setup_).finished) << DebugLog();
  EXPECT_EQ(ExitCode(setup_), 0u);
  for (const std::u16string& id : {printer_.printerInstanceId, std::u16string(kFaxPrinterId)}) {
    EXPECT_TRUE(MarkedForReinstall(id)) << korla::text::Utf16ToUtf8(id);
    EXPECT_EQ(DriverInfOf(id), u"") << korla::text::Utf16ToUtf8(id);
  }
  EXPECT_TRUE(MarkedForReinstall(kPlusFaxDevice));
  EXPECT_FALSE(MarkedForReinstall(kProFaxDevice));  // its fax printer has no device-flag text

  AttachPrinter();
  EXPECT_EQ(DriverInfText(machine_, printer_.printerInstanceId), PackageFile(machine_, u"Driver\\KVT30.inf"));
  EXPECT_EQ(DriverInfText(machine_, kFaxPrinterId), PackageFile(machine_, u"Fax\\KVT30fax.inf"));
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
      // Without the DIFx library no driver package is installed: no driver, no printer.
      {"missing DIFx library",
       [&] {
         std::filesystem::remove(machine_.Host(PackagePath(u"x64\\DIFxAPI.dll")));
         std::filesystem::remove_all(machine_.Host(u"C:\\Program Files\\KORLA"));  // no copy from an earlier case
       },
       u"DIFxAPI.dlldonot exist", 30},
      {"install folder too long for the DIFx library",
       [&] { EditConfig("<Dir>\\KVT30</Dir>", "<Dir>\\KVT30 " + std::string(100, 'x') + "</Dir>"); },
       u"C:\\Program Files\\KORLA\\KVT30 " + std::u16string(100, u'x') +
           u"\\x64\\DIFxAPI.dll\nThe path is too long: at most 129 characters fit.",
       30},
      // Without a printer the printer package waits for it; a package DIFx
      // cannot install at all fails the install.
      {"driver package that DIFx refuses",
       [&] { EditConfig("</INF>", "<Infinpackage ID=\"EXTRA\">Driver\\Missing.inf</Infinpackage></INF>"); },
       u"Missing.inf: the driver could not be installed (error 0x00000002).", 30},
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
    UsePackage(SETUP_PACKAGE_DIR);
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
    }, kEventTimeout));
    ASSERT_TRUE(automation::Settle(box, kEventTimeout));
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
