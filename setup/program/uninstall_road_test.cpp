// The uninstaller after an install road, started as a person starts it and
// driven through Remove all to its end: the machine then differs from the one
// before the install only in what the uninstaller leaves in place.
#include <algorithm>
#include <filesystem>

#include "platform/kernel/text.h"
#include "platform/shell/command_processor_install.h"
#include "platform/testing/machine_snapshot.h"
#include "setup/program/install_fixture.h"
#include "setup/program/uninstall_driving.h"

namespace setup::testing {
namespace {

using Items = std::set<std::string>;

constexpr char kPrinterDevice[] = "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001\\";
constexpr char kPrinterClassKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}";

// The printer device's flags as they were before the removal flagged it.
const Items kFlaggedForReinstall = {std::string("value ") + kPrinterDevice + "=ConfigFlags 0"};

// What stays after the Windows XP road and Remove all, each item as the
// snapshot names it, or the beginning of it where a digest or time follows.
const Items kXpRoadRemains = {
    // The printer device stays plugged in, bound to the driver plug and play
    // gave it, flagged for reinstallation.
    std::string("value ") + kPrinterDevice + "=ConfigFlags 32",
    std::string("value ") + kPrinterDevice + "=Driver \"{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000\"",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class",
    std::string("key ") + kPrinterClassKey,
    std::string("key ") + kPrinterClassKey + "\\0000",
    std::string("value ") + kPrinterClassKey + "\\0000\\=InfPath \"oem0.inf\"",
    std::string("value ") + kPrinterClassKey + "\\0000\\=MatchingDeviceId \"USBPRINT\\KORLAQX-T7730N\"",
    // The help file in the driver directory.
    "file c/Windows/System32/spool/drivers/x64/3/KVT30enus.chm ",
    // The uninstaller's folders, emptied while its program still ran.
    "folder c/Windows/System32/KORLA",
    "folder c/Windows/System32/KORLA/KVT30",
    "folder c/Windows/System32/KORLA/KVT30/Uninstall",
    // The 32-bit registry copy of a printer-only model.
    "key HKLM\\Software\\Wow6432Node",
    "key HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series",
    "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Language \"English\"",
    "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Suffix \"enus\"",
    // The parent of the Uninstall entry, which the install made.
    "key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    // The default-printer setting's key, its value gone with the printer.
    "key HKU\\User\\Software\\Microsoft\\Windows NT",
    "key HKU\\User\\Software\\Microsoft\\Windows NT\\CurrentVersion",
    "key HKU\\User\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    // The spooler's keys, made as the install first used it, and its service
    // record, made as the install restarted it.
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status",
    "service Spooler",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=CurrentState 2",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=Since ",
};

// Whether an entry names an item: the whole item, or its beginning when the
// entry ends with the blank before a digest or a time.
bool Names(const std::string& entry, const std::string& item) {
  return item == entry || (entry.ends_with(' ') && item.starts_with(entry));
}

// The items that no entry of `expected` names, and the entries that name
// no item: a change either way shows.
Items Unexpected(const Items& items, const Items& expected) {
  Items out;
  for (const std::string& item : items)
    if (std::none_of(expected.begin(), expected.end(), [&](const std::string& e) { return Names(e, item); })) out.insert(item);
  for (const std::string& e : expected)
    if (std::none_of(items.begin(), items.end(), [&](const std::string& item) { return Names(e, item); }))
      out.insert("(not there) " + e);
  return out;
}

std::string Lines(const Items& items) {
  std::string out;
  for (const std::string& item : items) out += "\n  " + item;
  return out;
}

class UninstallRoadTest : public SetupInstallTest {
 protected:
  void SetUp() override {
    SetupInstallTest::SetUp();
    ASSERT_TRUE(korla::shell::InstallCommandProcessor());
  }
  // Installs through every page for the printer on USB001, as the install
  // sequence's road does.
  void InstallOverUsb() {
    HWND frame = StartUsbInstall();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitForInstallPage(frame));
    ASSERT_TRUE(FollowInstall(frame, setup_).finished);
    ASSERT_EQ(ExitCode(setup_), 0u);
  }
  // Starts the uninstaller through the product's Uninstall entry; its frame
  // on the list page.
  HWND StartFromUninstallEntry() {
    uninstaller_ = setup::testing::StartFromUninstallEntry(kModel);
    if (!uninstaller_) return nullptr;
    processes_.push_back(uninstaller_);
    HWND frame = VisibleWindow(GetProcessId(uninstaller_), kUninstallFrameClass);
    return frame && Shows(frame, kPrinterList) && automation::Settle(frame) ? frame : nullptr;
  }
  // Remove all, Finish and the restart question answered with `answer`; the
  // bar's positions as the page was told them.
  std::vector<int> RemoveAll(HWND frame, int answer) {
    std::filesystem::remove(korla::machine::DebugLogPath());
    EXPECT_TRUE(automation::Click(frame, kRemoveAll));
    EXPECT_TRUE(Shows(frame, kDone));
    EXPECT_TRUE(automation::Click(frame, kFinish));
    EXPECT_TRUE(BatchRuns());
    EXPECT_EQ(AnswerBox(GetProcessId(uninstaller_), answer),
              u"The computer must be restarted to finish the uninstall. Restart now?");
    EXPECT_EQ(ExitCode(uninstaller_), 0u);
    std::vector<int> shown;
    const std::string log = DebugLog(), marker = "uninstall progress ";
    for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
      shown.push_back(std::stoi(log.substr(at + marker.size())));
    return shown;
  }
  // Waits until the batch has deleted the uninstaller and itself and ended.
  bool BatchDone() {
    const auto program = machine_.Host(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe");
    const auto batch = machine_.Host(korla::machine::UserTempDir() + u"\\DelSelf.bat");
    return automation::WaitFor([&] {
      return !std::filesystem::exists(program) && !std::filesystem::exists(batch) &&
             !korla::testing::TakeSnapshot(machine_).items.contains("process cmd.exe");
    }, kRemovalTimeout);
  }

  HANDLE uninstaller_ = nullptr;
};

TEST_F(UninstallRoadTest, AfterTheWindowsXpUsbRoadRemoveAllLeavesOnlyWhatItKeeps) {
  UseWindowsXp();
  AttachPrinter();
  const korla::testing::MachineSnapshot before = korla::testing::TakeSnapshot(machine_);
  InstallOverUsb();

  HWND frame = StartFromUninstallEntry();
  ASSERT_NE(frame, nullptr);
  const auto list = automation::ReadControl(frame, kPrinterList);
  EXPECT_EQ(list->cells, (std::vector<std::vector<std::u16string>>{{kModel, u"USB001"}}));
  EXPECT_EQ(RemoveAll(frame, IDOK), (std::vector<int>{5, 20, 30, 40, 50, 60, 75, 80, 100}));
  EXPECT_NE(DebugLog().find("ExitWindowsEx"), std::string::npos);
  ASSERT_TRUE(BatchDone());

  const auto after = korla::testing::TakeSnapshot(machine_);
  const Items lost = korla::testing::Missing(before, after), added = korla::testing::Missing(after, before);
  EXPECT_EQ(Unexpected(lost, kFlaggedForReinstall), Items{}) << Lines(lost);
  EXPECT_EQ(Unexpected(added, kXpRoadRemains), Items{}) << Lines(added);
}

}  // namespace
}  // namespace setup::testing
