// The uninstall thread's work on a machine an installation left: what each
// road removes, what it leaves, the progress it reports, and the
// configurations that must not make it remove anything of the system.
#include "setup/program/uninstall/steps/uninstall_steps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/devices/driver_store.h"
#include "setup/program/uninstall/uninstall_fixture.h"
#include "setup/program/uninstall/uninstall_paths.h"

namespace setup::testing {
namespace {

constexpr char16_t kPrinter0[] = u"KORLA QX-T7730N Series 0000";
constexpr char16_t kPrinter1[] = u"KORLA QX-T7730N Series 0001";

TEST(UninstallPathsTest, TheBatchDeletesTheProgramUntilItIsGoneThenItself) {
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe", u"C:\\Temp\\DelSelf.bat"),
            ":pepeat \n del \"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe\" \n"
            " if exist \"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe\" goto pepeat \n"
            " del \"C:\\Temp\\DelSelf.bat\"");
}

class UninstallStepsTest : public UninstallFixture {
 protected:
  // Runs the thread's work for the choice; the progress it reported.
  std::vector<int> Run(int removeAll, const std::u16string& printer = u"", int sameDriverCount = 0) {
    std::vector<int> progress;
    UninstallChoice choice{removeAll, printer, sameDriverCount, removeAll ? u"" : kModel, BuildModelList()};
    UninstallSteps steps(std::move(choice), [&](int percent) { progress.push_back(percent); });
    steps.Run();
    return progress;
  }
  // What a complete removal leaves of an installation: the files and keys
  // the removal is not asked to take.
  static Items ExpectedRemains() {
    return {
        // The help file in the driver's folder, which is none of the driver's files.
        "file c/Windows/System32/spool/drivers/x64/3/KVT30enus.chm ",
        // The status monitor's data file in the common application-data folder.
        "folder c/ProgramData/KORLA",
        "folder c/ProgramData/KORLA/KVT30",
        "file c/ProgramData/KORLA/KVT30/Wardlet.dat ",
        // The 32-bit copy of the product key on a printer-only model.
        "key HKLM\\Software\\Wow6432Node",
        "key HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series",
        "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Language \"English\"",
        "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Suffix \"enus\"",
        // Parents the installation made: the list of installed programs, the spooler's monitors.
        "key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
        "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors",
        // The spooler's service record, from its stop and start around the file removal.
        "key HKLM\\SYSTEM\\CurrentControlSet\\Services",
        "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler",
        "service Spooler",
        "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status",
        "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=CurrentState 2",
        "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=Since ",
    };
  }
};

TEST_F(UninstallStepsTest, ABatchPathOutsideTheAnsiCodePageWritesNoBatch) {
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\setup.exe", u"C:\\Users\\\u674e\\DelSelf.bat"), std::nullopt);
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\\u0416\\setup.exe", u"C:\\Temp\\DelSelf.bat"), std::nullopt);
  EXPECT_EQ(SelfDeleteBatchText(u"C:\\Caf\u00e9\\setup.exe", u"C:\\Temp\\DelSelf.bat"),
            ":pepeat \n del \"C:\\Caf\xe9\\setup.exe\" \n if exist \"C:\\Caf\xe9\\setup.exe\" goto pepeat \n del \"C:\\Temp\\DelSelf.bat\"");
}

TEST_F(UninstallStepsTest, RemovingEverythingLeavesOnlyWhatIsNotAskedFor) {
  const auto before = Take();
  Install({kPrinter0, kPrinter1});
  // The driver's store folder, which the configuration names as "3\KORLA".
  const std::u16string store = std::u16string(korla::machine::kDriverDir) + u"\\3\\KORLA";
  WriteFile(store + u"\\Store.dat", "store");
  // What the status monitor wrote of a printer while it ran.
  WriteFile(u"C:\\ProgramData\\KORLA\\KVT30\\Wardlet.dat", "[KORLA QX-T7730N Series 0000]\r\nStatus=0\r\n");
  const auto installed = Take();
  ASSERT_TRUE(installed.items.contains("printer KORLA QX-T7730N Series 0001"));
  ASSERT_TRUE(installed.items.contains("driver KORLA QX-T7730N Series"));
  ASSERT_TRUE(Holds(installed, "file c/Windows/System32/KORLA/KVT30/Uninstall/setup.exe "));
  ASSERT_TRUE(Holds(installed, "file c/Program Files/KORLA/KVT30/SetupCFG.xml "));

  EXPECT_EQ(Run(1), (std::vector<int>{5, 20, 30, 40, 50, 60, 75, 80, 100}));
  EXPECT_FALSE(Exists(store));
  // The other maker's driver and printer, though their names hold the model's, stay.
  const Items unexpected = UnexpectedChanges(before, Take(), {}, ExpectedRemains());
  EXPECT_TRUE(unexpected.empty()) << Lines(unexpected);
}

TEST_F(UninstallStepsTest, RemovingOnePrinterTakesOnlyThatOneByItsWholeName) {
  // Quoted carelessly, the name would hand the removal command a second printer.
  const std::u16string chosen = u"KORLA QX-T7730N Series \" /n \"KORLA QX-T7730N Series 0000";
  Install({kPrinter0, chosen});
  const std::string chosenPrinter = "printer " + korla::text::Utf16ToUtf8(chosen);
  const auto installed = Take();
  ASSERT_TRUE(installed.items.contains(chosenPrinter));

  EXPECT_EQ(Run(0, chosen, 2), (std::vector<int>{5, 20, 50, 80, 100}));
  const auto after = Take();
  const std::string printerKey = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + korla::text::Utf16ToUtf8(chosen);
  const Items unexpected = UnexpectedChanges(installed, after, {chosenPrinter, "key " + printerKey, "key " + printerKey + "\\*",
                                                                "value " + printerKey + "\\*"}, {});
  EXPECT_TRUE(unexpected.empty()) << Lines(unexpected);
  EXPECT_TRUE(after.items.contains("printer KORLA QX-T7730N Series 0000"));
}

TEST_F(UninstallStepsTest, TheDriverPackagesLeaveTheStoreWithOrWithoutTheDifxStep) {
  const struct {
    const char* system;
    BYTE productType;
    bool difxStep;
  } cases[] = {
      {"Windows 7", 1, true},
      // Installed on the Windows 7 road, removed without the DIFx step: the
      // OEM INF removal takes the package from the store.
      {"Windows Server 2008 R2", 3, false},
  };
  const std::u16string inf = std::u16string(kProductFolder) + u"\\Driver\\KVT30.inf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    korla::machine::Facts facts = korla::machine::GetFacts();
    facts.majorVersion = 6;
    facts.minorVersion = 1;
    facts.productType = c.productType;
    machine_.SetFacts(facts);
    std::filesystem::remove(korla::machine::DebugLogPath());
    Install({kPrinter0});
    korla::devices::DriverPackage package;
    ASSERT_EQ(korla::devices::AddDriverPackage(inf, &package), static_cast<DWORD>(ERROR_SUCCESS));
    Run(1);
    const auto packages = korla::devices::DriverPackages();
    EXPECT_TRUE(std::none_of(packages.begin(), packages.end(), [&](const auto& p) { return p.name == package.name; }));
    std::ifstream log(korla::machine::DebugLogPath());
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(lines.find("DriverStoreInfPath's inf path!!") != std::string::npos, c.difxStep);
  }
}

TEST_F(UninstallStepsTest, FromWindows8OnTheConfiguredUsbDevicesAreUninstalled) {
  constexpr char16_t kProductDevice[] = u"USB\\VID_ABCD&PID_0001\\5&1";
  constexpr char16_t kOtherDevice[] = u"USB\\VID_9999&PID_0001\\5&9";
  const struct {
    DWORD major, minor;
    const char* usbInfo;  // nullptr: as shipped, the product's vendor and product ids
    bool productStays, otherStays;
  } cases[] = {
      {6, 1, nullptr, true, true},  // Windows 7: no device is uninstalled
      {6, 2, nullptr, false, true},
      {10, 0, nullptr, false, true},
      {10, 0, "USB\\VID_9999&amp;PID_0001", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + (c.usbInfo ? c.usbInfo : ""));
    korla::machine::Facts facts = korla::machine::GetFacts();
    facts.majorVersion = c.major;
    facts.minorVersion = c.minor;
    machine_.SetFacts(facts);
    if (c.usbInfo) EditConfig("USB\\VID_ABCD&amp;PID_0001</USB_Info>", std::string(c.usbInfo) + "</USB_Info>");
    if (!korla::devices::DeviceExists(kProductDevice)) {
      korla::devices::DeviceNode node;
      node.instanceId = kProductDevice;
      node.classGuid = GUID_DEVCLASS_USB;
      ASSERT_TRUE(korla::devices::PlugDevice(node));
    }
    Install({kPrinter0});
    Run(1);
    EXPECT_EQ(korla::devices::DeviceExists(kProductDevice), c.productStays);
    EXPECT_EQ(korla::devices::DeviceExists(kOtherDevice), c.otherStays);
  }
}

// Texts of SetupCFG.xml beside the uninstaller that would make a careless
// removal take the system's folders, another user's, the driver directory
// or other devices. A chain is appended to System32, the Windows folder,
// Program Files and every profile's roaming folder; spelt with U+017F (long
// s) or U+0131 (dotless i), a name is the system's as the file system
// matches names.
struct ConfigEdit {
  const char* name;  // of the case, in test lists
  std::string_view from, to;
};
constexpr std::string_view kChain = "<Dir>\\KORLA</Dir>\n      <Dir>\\KVT30</Dir>";
constexpr std::string_view kStore = "3\\KORLA</Store_Info>";
constexpr std::string_view kUsbInfo = "<USB_Info ID=\"KORLA QX-T7730N Series\">USB\\VID_ABCD&amp;PID_0001</USB_Info>";
const ConfigEdit kDangerousConfigurations[] = {
    {"ChainIsARoot", kChain, "<Dir>\\</Dir>"},
    {"ChainIsAParent", kChain, "<Dir>\\..</Dir>"},
    {"ChainClimbsToWindows", kChain, "<Dir>\\..\\Windows</Dir>"},
    {"ChainIsEmpty", kChain, "<Dir></Dir>"},
    {"ChainClimbsInItsSecondLevel", kChain, "<Dir>\\KORLA</Dir><Dir>\\..\\..</Dir>"},
    {"ChainIsSystem32WithLongS", kChain, "<Dir>\\Sy\u017ftem32</Dir>"},
    {"ChainIsSystem32WithOtherCase", kChain, "<Dir>\\sYSTEM32</Dir>"},
    {"ChainIsSystem32DriversWithLongS", kChain, "<Dir>\\Sy\u017ftem32</Dir><Dir>\\drivers</Dir>"},
    {"ChainIsDrivers", kChain, "<Dir>\\drivers</Dir>"},
    {"ChainIsConfig", kChain, "<Dir>\\config</Dir>"},
    {"ChainIsDriverStoreWithDotlessI", kChain, "<Dir>\\Dr\u0131verStore</Dir>"},
    {"ChainIsSpool", kChain, "<Dir>\\spool</Dir>"},
    {"ChainIsInfWithDotlessI", kChain, "<Dir>\\\u0131nf</Dir>"},
    {"ChainIsFontsWithLongS", kChain, "<Dir>\\Font\u017f</Dir>"},
    {"ChainIsTemp", kChain, "<Dir>\\Temp</Dir>"},
    {"ChainIsCommonFilesWithDotlessI", kChain, "<Dir>\\Common F\u0131les</Dir>"},
    {"ChainIsTheStartMenusHolderWithLongS", kChain, "<Dir>\\Micro\u017foft</Dir>"},
    {"ChainLinksToAnotherProfile", kChain, "<Dir>\\Profiles</Dir><Dir>\\Other</Dir>"},
    {"ChainLinksToAnotherUsersRoamingFolder", kChain, "<Dir>\\Profiles</Dir><Dir>\\Other\\AppData\\Roam\u0131ng</Dir>"},
    {"StoreIsAVersionFolder", kStore, "\\3</Store_Info>"},
    {"StoreIsTheDriverFolder", kStore, "\\</Store_Info>"},
    {"StoreClimbsAboveTheDriverFolder", kStore, "\\3\\..\\..</Store_Info>"},
    {"StoreIsAVersionFolderUnseparated", kStore, "3</Store_Info>"},
    {"StoreClimbsUnseparated", kStore, "..\\..</Store_Info>"},
    {"UsbInfoIsTheWholeBus", kUsbInfo, "<USB_Info ID=\"KORLA QX-T7730N Series\">USB</USB_Info>"},
    {"UsbInfoIsEmpty", kUsbInfo, "<USB_Info ID=\"KORLA QX-T7730N Series\"></USB_Info>"},
    {"DeviceFlagIsTheWholeClass", "<Flag ID=\"KORLA QX-T7730N Series\">USBPRINT\\KORLAQX-T7730N</Flag>",
     "<Flag ID=\"KORLA QX-T7730N Series\">USBPRINT</Flag>"},
    {"ScannerIsTheWholeBus", "<Type>0</Type>",
     "<Type>1</Type></MultiFunc><ScannerHID><ScannerInfo ID=\"KORLA QX-T7730N Series\">USB</ScannerInfo></ScannerHID>"
     "<DEVICEFLAG><Flag ID=\"KORLA QX-T7730N Series\"></Flag></DEVICEFLAG><MultiFunc>"},
};

// A case is named by its name in test listings, which stay the same from build to build.
void PrintTo(const ConfigEdit& edit, std::ostream* out) { *out << edit.name; }

class DangerousConfigurationTest : public UninstallStepsTest, public ::testing::WithParamInterface<ConfigEdit> {
 protected:
  // What a removal could reach and must leave: the system's folders, with
  // files or (Fonts, Temp) empty, Program Files' shared folders, another
  // user's profile, and a link to the profiles that a program left in
  // Program Files.
  void SetUp() override {
    UninstallStepsTest::SetUp();
    for (const char16_t* file : {u"C:\\Windows\\System32\\cmd.exe", u"C:\\Windows\\System32\\drivers\\disk.sys",
                                 u"C:\\Windows\\System32\\config\\SYSTEM",
                                 u"C:\\Windows\\System32\\DriverStore\\FileRepository\\disk.inf_amd64_1\\disk.inf",
                                 u"C:\\Windows\\INF\\machine.inf", u"C:\\Program Files\\Common Files\\Vendor\\shared.dll",
                                 u"C:\\Program Files (x86)\\Common Files\\Vendor\\shared.dll",
                                 u"C:\\Users\\Other\\NTUSER.DAT", u"C:\\Users\\Other\\Documents\\letter.txt",
                                 u"C:\\Users\\Other\\AppData\\Roaming\\Vendor\\settings.dat",
                                 u"C:\\Users\\Other\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tool.lnk"})
      WriteFile(file, "kept");
    HKEY profile = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-7-7-7-1002",
                              0, nullptr, 0, KEY_WRITE, nullptr, &profile, nullptr),
              ERROR_SUCCESS);
    const std::u16string other = u"C:\\Users\\Other";
    ASSERT_EQ(RegSetValueExW(profile, u"ProfileImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                             static_cast<DWORD>((other.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(profile);
    ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\Profiles", u"C:\\Users", SYMBOLIC_LINK_FLAG_DIRECTORY));
  }
};

TEST_P(DangerousConfigurationTest, RemovesNothingOfTheSystem) {
  EditConfig(GetParam().from, GetParam().to);
  const auto before = Take();
  Install({kPrinter0});
  Run(1);
  Items lost = Lost(before, Take());
  // Flagging devices for reinstallation is what a removal does by design.
  std::erase_if(lost, [](const std::string& item) { return item.find("\\=ConfigFlags ") != std::string::npos; });
  EXPECT_TRUE(lost.empty()) << Lines(lost);
}

INSTANTIATE_TEST_SUITE_P(Guards, DangerousConfigurationTest, ::testing::ValuesIn(kDangerousConfigurations),
                         [](const ::testing::TestParamInfo<ConfigEdit>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace setup::testing
