/*
 * Checks the configuration getters against two shipped packages and a hand-written document,
 * turning each answer into one string. A false return becomes "<false>", and list entries become
 * "attr=text" joined by "|". The PackageTest fixture supplies a test machine into which packages
 * and files are copied and from which LoadSetupConfig reads. Further tests check that every file a
 * package's configuration names is present in it, that the copy style follows the system version,
 * and that a missing or malformed file ends a child program with code 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/test_child.h"
#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_fixture.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"

namespace {

using setup::testing::PackageTest;
using namespace setup::paths;

std::u16string Text(LPCWSTR xpath) {
  WCHAR text[1024] = u"untouched";
  // False maps to "<false>", which keeps a refused path apart from a path whose text is empty.
  return GetConfigText(xpath, text) ? std::u16string(text) : u"<false>";
}

std::u16string TextById(LPCWSTR xpath, LPCWSTR key) {
  WCHAR text[1024] = u"untouched";
  return GetConfigTextById(xpath, key, text) ? std::u16string(text) : u"<false>";
}

// The entries of a list getter as "attr=text" joined with "|".
std::u16string Joined(const ConfigList& list) {
  std::u16string joined;
  // Example: the entries (3, "A") and ("", "B") join to "3=A|=B"; an empty list gives "".
  for (const ConfigEntry& entry : list) joined += (joined.empty() ? u"" : u"|") + std::u16string(entry.szAttr) + u"=" + entry.szText;
  return joined;
}

std::u16string List(LPCWSTR path, const char* attribute) {
  // Starts with a stale entry, so a true answer that did not clear the list would show
  // "stale=stale".
  ConfigList list{ConfigEntry{u"stale", u"stale"}};
  return GetConfigList(path, attribute, list) ? Joined(list) : u"<false>";
}

std::u16string Select(LPCWSTR xpath, const char* attribute) {
  ConfigList list{ConfigEntry{u"stale", u"stale"}};
  return SelectConfigList(xpath, attribute, list) ? Joined(list) : u"<false>";
}

std::u16string SelectByValue(LPCWSTR xpath, LPCWSTR value) {
  ConfigList list{ConfigEntry{u"stale", u"stale"}};
  return SelectConfigListByValue(xpath, value, list) ? Joined(list) : u"<false>";
}

class SetupConfigTest : public PackageTest {};

TEST_F(SetupConfigTest, ThePackageAnswersEveryReadingMode) {
  LoadPackage();
  const std::u16string model = u"KORLA QX-T7730N Series";
  // Notable answers follow. The single-function package has MultiFunc type "0". Keys are attribute
  // values, so "Arabic", which no attribute holds, gives false. A path that selects nothing is
  // true with "". The literal slash path without a leading slash gives the same folders as
  // kFolderDir. SelectByValue gives one entry per element whose attribute equals the value, two
  // here for "UNS". Selecting the "@type" attribute yields the single empty entry "=".
  struct Case {
    std::u16string answer, expected;
  } cases[] = {
      {Text(kHeadingLine), model},
      {Text(kMultiFuncType), u"0"},
      {Text(kModelInfo), model},
      {List(kModelInfo, "type"), u"3=" + model},
      {TextById(kSetupDll, u"Simplified_Chinese"), u"%Systembit%\\KVT30Setupzhcn.dll"},
      {TextById(kSetupDll, u"Arabic"), u"<false>"},
      {TextById(kNormalDll, u"Pro"), u"KVT30pp.dll"},
      {TextById(kInfInPackage, u"PRINTER"), u"Driver\\KVT30.inf"},
      {List(kFolderDir, ""), u"=\\KORLA|=\\KVT30"},
      {List(u"SERTUP_INFO/CreateFolder/Folder/Dir", ""), u"=\\KORLA|=\\KVT30"},
      {Text(kUninstallerName), u"Uninstall"},
      {Text(kPushExe), u""},
      {Text(u"/SERTUP_INFO/Nothing/Here"), u""},
      {Select(u"SERTUP_INFO/COPYFILES/W7STYLE/x64", "ID"),
       u"MON=\\Windows\\System32|PRO=\\Windows\\System32\\spool\\drivers\\x64|UNS=\\Windows\\System32\\KORLA\\KVT30\\Uninstall|WIN=\\Windows"},
      {SelectByValue(kCopySourceFile, u"UNS"), u"UNS=setup.exe|UNS=Tilvex64.dll"},
      {SelectByValue(kHardwareInfo, model.c_str()), model + u"=USBPRINT\\KORLAQX-T7730N|" + model + u"=USB\\VID_ABCD&PID_0001"},
      {List(kStopProcess, ""), u"=Wardlet.exe|=Wardview.exe|=Flipwise.exe|=Aerobind.exe"},
      {Select(u"/SERTUP_INFO/MODEL/Model_Info/@type", "type"), u"="},
  };
  // EXPECT_EQ does not stop the test, so every mismatching case is reported.
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected);
}

TEST_F(SetupConfigTest, TheMultifunctionPackageAnswersEveryMultifunctionEntry) {
  // Copied recursively over the program folder, replacing files of the same name, so
  // LoadSetupConfig reads the multifunction configuration.
  std::filesystem::copy(SETUP_MFP_PACKAGE_DIR, machine_.Host(setup::testing::kTestProgramFolder),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  LoadSetupConfig();
  const std::u16string model = u"KORLA QX-T7730N Series", fax = u"KORLA QX-T7730N Fax";
  struct Case {
    // Here MultiFunc type is "1". A value that no element holds, such as the fax model for the
    // TWAIN destination, gives true with an empty list. A null attribute name leaves the attribute
    // fields empty. The stop list has the three scan tool programs after the four of the base
    // package.
    std::u16string answer, expected;
  } cases[] = {
      {Text(kMultiFuncType), u"1"},
      {TextById(kInfInPackage, u"FAX"), u"Fax\\KVT30fax.inf"},
      {TextById(kInfInPackage, u"EWS"), u"EWS\\KVT30EWS.inf"},
      {List(kInfInPackage, ""), u"=Driver\\KVT30.inf|=Fax\\KVT30fax.inf|=EWS\\KVT30EWS.inf"},
      {TextById(kScannerInf, model.c_str()), u"x64\\Scan\\KVT30scan.inf"},
      {List(kScannerInf, "ID"), model + u"=x64\\Scan\\KVT30scan.inf"},
      {TextById(kScannerHardwareId, model.c_str()), u"USB\\VID_ABCD&PID_0001&MI_01"},
      {List(kScannerHardwareId, "ID"), model + u"=USB\\VID_ABCD&PID_0001&MI_01"},
      {TextById(kFaxHardwareId, model.c_str()), u"USBPRINT\\KORLAQX-T7730N_Fax"},
      {TextById(kEwsHardwareId, model.c_str()), u"USB\\VID_ABCD&PID_0001&MI_03"},
      {TextById(kFaxModel, model.c_str()), fax},
      {Text(kFaxModel), fax},
      {List(kFaxModel, "ID"), model + u"=" + fax},
      {TextById(kDeviceFlag, fax.c_str()), u"USBPRINT\\KORLAQX-T7730N_Fax"},
      {List(kDeviceFlag, "ID"), model + u"=USBPRINT\\KORLAQX-T7730N|" + fax + u"=USBPRINT\\KORLAQX-T7730N_Fax"},
      {TextById(kNormalDll, u"FaxDR"), u"KVT30faxdr.dll"},
      {TextById(kNormalDll, u"FaxUI"), u"KVT30faxui.dll"},
      {TextById(kNormalDll, u"Tcp"), u"KVT30tcp.dll"},
      {Text(kFaxDependentFiles), u"KVT30faxres.dll"},
      {Text(kAppExe), u"\\ScanTool\\KVT30Scan.exe"},
      {Text(kPushExe), u"\\ScanTool\\KVT30PushTool.exe"},
      {Text(kPushMonitor), u"\\KORLA\\KVT30\\ScanTool\\KVT30PushScan.exe"},
      {Text(kMonitorKey), u"KVT30PushScan"},
      {Text(kApRegDll), u"KVT30ApReg.dll"},
      {Text(kFaxDat), u"\\KORLA\\KVT30\\KVT30fax.dat"},
      {Text(kTwainMutex), u"KVT30TwainScanning"},
      {List(kSourceFolders, ""), u"=\\Driver|=\\%Systembit%|=\\Fax|=\\EWS"},
      {Select(kProgramDestinations, "ID"), u"WIFI=\\KORLA\\KVT30\\|STATUS=\\KORLA\\KVT30\\|SCAN=\\KORLA\\KVT30\\ScanTool\\"},
      {SelectByValue(kProgramSourceFile, u"SCAN"), u"SCAN=%Systembit%\\ScanTool\\KVT30Scan.exe|SCAN=%Systembit%\\ScanTool\\KVT30PushTool.exe|"
                                                   u"SCAN=%Systembit%\\ScanTool\\KVT30PushScan.exe"},
      {SelectByValue(kTwainDestination, model.c_str()), model + u"=\\Windows\\twain_32\\KORLA\\KVT30\\"},
      {SelectByValue(kTwainDestination, fax.c_str()), u""},
      {Select(kTwainSourceFile, nullptr), u"=%Systembit%\\Twain\\KVT30.ds|=%Systembit%\\Twain\\KVT30twain.ini"},
      {SelectByValue(kCopySourceFile, u"MON"), u"MON=Driver\\KVT30lm.dll|MON=Driver\\KVT30tcp.dll|MON=Driver\\Nimbrel.dll|"
                                                  u"MON=Driver\\KVT30pmenus.dll|MON=Driver\\KVT30pmzhcn.dll|MON=%Systembit%\\KVT30ApReg.dll"},
      {Text(kFaxInfData), u"KVT30fax.inf"},
      {List(kScannerOem, "ID"), u"KORLA QX-T7730N Scanner=KVT30scan.inf"},
      {TextById(kScannerElement, model.c_str()), u"KORLA QX-T7730N Scanner"},
      {List(kStopProcess, ""), u"=Wardlet.exe|=Wardview.exe|=Flipwise.exe|=Aerobind.exe|=KVT30PushScan.exe|=KVT30PushTool.exe|=KVT30Scan.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected);
}

// Every file the configuration of each package names beside the program is in the package.
TEST_F(SetupConfigTest, EachPackageHoldsTheFilesItsConfigurationNames) {
  // Both packages go through the same checks, each copied into its own folder under C:\Packages
  // named after its package directory.
  for (const char* tree : {SETUP_PACKAGE_DIR, SETUP_MFP_PACKAGE_DIR}) {
    const std::u16string folder = u"C:\\Packages\\" + korla::text::Utf8ToUtf16(std::filesystem::path(tree).filename().string());
    std::filesystem::create_directories(machine_.Host(folder));
    std::filesystem::copy(tree, machine_.Host(folder), std::filesystem::copy_options::recursive);
    // Only the configuration goes to the program folder; LoadSetupConfig reads it there, while the
    // named files are looked for in the copied package.
    WriteFile(std::u16string(setup::testing::kTestProgramFolder) + u"\\SetupCFG.xml",
              [tree] {
                std::ifstream in(std::filesystem::path(tree) / "SetupCFG.xml");
                return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
              }());
    LoadSetupConfig();
    std::vector<std::u16string> named;
    // Collects the texts of a list; the attribute values play no part.
    const auto add = [&named](const ConfigList& list) {
      for (const ConfigEntry& entry : list) named.push_back(entry.szText);
    };
    ConfigList list;
    for (LPCWSTR path : {kInfInPackage, kScannerInf, kCatalogueFiles, kHelpFile, kUninstallDll, kSetupDll, kManual, kLicence}) {
      GetConfigList(path, "ID", list);
      add(list);
    }
    for (LPCWSTR path : {kCopySourceFile, kProgramSourceFile}) {
      SelectConfigList(path, "ID", list);
      add(list);
    }
    // A null attribute name, because only the texts are checked.
    SelectConfigList(kTwainSourceFile, nullptr, list);
    add(list);
    for (LPCWSTR path : {kUninstallerExe, kWifiExe, kIconFile}) named.push_back(Text(path));
    for (std::u16string file : named) {
      // "%Systembit%" is 11 characters and becomes the package's "x64" folder; only its first
      // occurrence is replaced.
      if (const auto at = file.find(u"%Systembit%"); at != std::u16string::npos) file.replace(at, 11, u"x64");
      EXPECT_TRUE(Exists(folder + u"\\" + file)) << tree << ": " << korla::text::Utf16ToUtf8(file);
    }
    // Source folders are checked as directories. Their texts begin with a backslash, as in
    // "\Driver", so they are appended to the folder directly.
    GetConfigList(kSourceFolders, "", list);
    for (const ConfigEntry& entry : list) {
      std::u16string sub = entry.szText;
      if (const auto at = sub.find(u"%Systembit%"); at != std::u16string::npos) sub.replace(at, 11, u"x64");
      EXPECT_TRUE(std::filesystem::is_directory(machine_.Host(folder + sub))) << tree << ": " << korla::text::Utf16ToUtf8(sub);
    }
  }
}

TEST_F(SetupConfigTest, TextsKeysAndListsFollowTheDocument) {
  // 1500 characters, more than a 1024-character buffer can hold.
  const std::string longValue(1500, 'v');
  // The document has a comment before the root, CDATA, whitespace-only and comment-only elements,
  // and non-ASCII text and keys. One key is held by several attributes, and an element of another
  // name follows the Model_Info elements.
  LoadConfig(R"(<?xml version="1.0" encoding="utf-8"?>
<!-- a comment before the root -->
<SERTUP_INFO>
  <Headingline><Content>KORLA 打印机 QX-T7730N Série</Content></Headingline>
  <Cdata><![CDATA[a <b> & c]]></Cdata>
  <Commented> <!-- only a comment -->
  </Commented>
  <Blank>   </Blank>
  <Long>)" + longValue + R"(</Long>
  <DLL_NORMAL>
    <source_dll Name="DRV">by another attribute</source_dll>
    <source_dll ID="DRV">by ID</source_dll>
    <source_dll ID="drv">lower case</source_dll>
    <source_dll ID="Clé">non-ASCII key</source_dll>
  </DLL_NORMAL>
  <MODEL>
    <Model_Info type="1">One</Model_Info>
    <Model_Info type="3">Two</Model_Info>
    <Model_Info>Three</Model_Info>
    <Other type="9">After</Other>
  </MODEL>
</SERTUP_INFO>)");
  // The long text is cut to 1023 characters plus the terminator. The sibling walk takes the later
  // Other element, while the XPath selection keeps only the named elements. A null attribute name
  // leaves every attribute field empty, and a missing slash path is true with no entries. Any
  // attribute can hold the key, so Name="DRV" wins over ID="DRV" by coming first. Neither "DRV"
  // nor "drv" matches "Drv".
  struct Case {
    std::u16string answer, expected;
  } cases[] = {
      {Text(kHeadingLine), u"KORLA 打印机 QX-T7730N Série"},
      {Text(u"/SERTUP_INFO/Cdata"), u"a <b> & c"},
      {Text(u"/SERTUP_INFO/Commented"), u""},
      {Text(u"/SERTUP_INFO/Blank"), u""},
      {Text(u"/SERTUP_INFO/Long"), std::u16string(1023, u'v')},
      // The bare root name never answers; with a slash it is an ordinary path.
      {Text(u"SERTUP_INFO"), u"<false>"},
      {List(u"SERTUP_INFO", "type"), u"<false>"},
      {Text(u"/SERTUP_INFO"), u""},
      // Any attribute holds the key; the first element in document order wins; keys are exact.
      {TextById(kNormalDll, u"DRV"), u"by another attribute"},
      {TextById(kNormalDll, u"Drv"), u"<false>"},
      {TextById(kNormalDll, u"Clé"), u"non-ASCII key"},
      {List(kModelInfo, "type"), u"1=One|3=Two|=Three|9=After"},
      {List(u"SERTUP_INFO/MODEL/Model_Info", nullptr), u"=One|=Two|=Three|=After"},
      {List(u"/SERTUP_INFO/MODEL/Missing", "type"), u""},
      {Select(kModelInfo, "type"), u"1=One|3=Two|=Three"},
      {SelectByValue(u"//source_dll", u"DRV"), u"DRV=by another attribute|DRV=by ID"},
      // A malformed XPath selects nothing.
      {Text(u"/SERTUP_INFO/MODEL[["), u""},
      {TextById(u"//source_dll[@", u"DRV"), u"<false>"},
      {Select(u"///", "type"), u""},
      {SelectByValue(u"/SERTUP_INFO/MODEL/Model_Info[", u"1"), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected);

  // The globals get the same texts; with no MultiFunc element the type is stored empty.
  ReadHeadingLine();
  EXPECT_EQ(std::u16string(g_szTitle), u"KORLA 打印机 QX-T7730N Série");
  ReadMultiFuncType();
  EXPECT_EQ(std::u16string(g_szMultiFuncType), u"");
}

// Each case sets the test machine's version and product type, where 1 is a workstation and 3 a
// server. Only 5.1 and 5.2 give "/XPSTYLE"; 5.0, like 6.0 and later, gives "/W7STYLE".
TEST_F(SetupConfigTest, CopyListsFollowTheSystemVersion) {
  struct Case {
    DWORD major, minor;
    BYTE productType;
    bool serverR2;
    std::u16string style;
  } cases[] = {
      {5, 1, 1, false, u"/XPSTYLE"}, {5, 2, 3, false, u"/XPSTYLE"}, {5, 2, 3, true, u"/XPSTYLE"},
      {5, 2, 1, false, u"/XPSTYLE"}, {6, 0, 1, false, u"/W7STYLE"}, {6, 1, 1, false, u"/W7STYLE"},
      {10, 0, 1, false, u"/W7STYLE"}, {5, 0, 1, false, u"/W7STYLE"},
  };
  for (const Case& c : cases) {
    korla::machine::Facts facts;
    facts.majorVersion = c.major;
    facts.minorVersion = c.minor;
    facts.productType = c.productType;
    facts.serverR2 = c.serverR2;
    machine_.SetFacts(facts);
    // Either style is 8 characters, so 16 holds it with its terminator.
    WCHAR style[16] = {};
    GetCopyFilesStyle(style, std::size(style));
    EXPECT_EQ(std::u16string(style), c.style) << c.major << "." << c.minor;
  }
}

TEST_F(SetupConfigTest, AMissingOrMalformedFileEndsTheProgramWithCode1) {
  // The load runs in a child program, because a failed load ends the process that does it.
  constexpr std::u16string_view kChild = u"C:\\Package\\setup.exe";
  ASSERT_TRUE(korla::kernel::InstallProgram(SETUP_OPERATIONS_CHILD, kChild));
  // Three failing inputs in turn: no file yet (nullptr writes nothing), an element left open, and
  // an empty file.
  for (const char* xml : {static_cast<const char*>(nullptr), "<SERTUP_INFO><Open></SERTUP_INFO>", ""}) {
    if (xml) WriteFile(u"C:\\Package\\SetupCFG.xml", xml);
    auto run = korla::testing::StartChild(std::u16string(kChild), u"setup.exe load");
    ASSERT_TRUE(run.started);
    DWORD exitCode = 0;
    // A failed load leaves Finish's result empty and the exit code 1.
    EXPECT_EQ(korla::testing::Finish(run, &exitCode), "");
    EXPECT_EQ(exitCode, 1u);
  }
  // The message is looked for in the test machine's debug log.
  std::ifstream log(korla::machine::DebugLogPath());
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("XMLload fail"), std::string::npos);

  // A well-formed file loads; Finish's result is then the heading text "Title" and the exit code
  // is 0.
  WriteFile(u"C:\\Package\\SetupCFG.xml", "<SERTUP_INFO><Headingline><Content>Title</Content></Headingline></SERTUP_INFO>");
  auto run = korla::testing::StartChild(std::u16string(kChild), u"setup.exe load");
  DWORD exitCode = 1;
  EXPECT_EQ(korla::testing::Finish(run, &exitCode), "Title");
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
