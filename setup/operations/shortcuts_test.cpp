/*
 * Checks the shortcut operations on the package fixture's machine. After loading a package or a
 * small configuration and switching resource loading to the English setup DLL, the tests make
 * links and read them back with korla::shell::ReadLinkFile. They compare file names, targets,
 * arguments and descriptions. One table ties model types and configured programs to result codes
 * and link sets, and another fixes StartMenuBase's drive rules. Registry tests reach both the
 * all-users fallback and the early return.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/kernel/text.h"
#include "platform/mfc/module_state.h"
#include "platform/win32.h"
#include "setup/operations/package_fixture.h"
#include "setup/operations/shortcuts.h"

namespace {

using setup::testing::PackageTest;

// The tests expect links here whether Common Programs comes from the registry or from the
// fallback.
constexpr char16_t kStartMenu[] = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";

class ShortcutsTest : public PackageTest {
 protected:
  // Shortcut names and descriptions come from the package's English DLL.
  void UseEnglishTexts() {
    english_ = LoadLibraryW(u"C:\\Windows\\System32\\x64\\KVT30Setupenus.dll");
    ASSERT_NE(english_, nullptr);
    // From here on, link names and descriptions load from the English DLL until TearDown restores
    // the program's handle.
    AfxSetResourceHandle(english_);
  }
  void TearDown() override {
    // The handle is restored before the DLL is freed, so no later load reaches an unloaded module.
    AfxSetResourceHandle(korla::mfc::ProgramModuleState()->m_hCurrentInstanceHandle);
    if (english_) FreeLibrary(english_);
  }
  // Lists names through the host path of the fixture's machine. A missing folder makes
  // directory_iterator throw, which fails the test.
  std::set<std::string> LinksIn(std::u16string_view folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(machine_.Host(folder))) names.insert(entry.path().filename().string());
    return names;
  }
  // An unreadable link is reported with its path as a non-fatal failure. The default LinkFile lets
  // the following expectations run against empty fields.
  korla::shell::LinkFile Link(const std::u16string& path) {
    const auto link = korla::shell::ReadLinkFile(path);
    EXPECT_TRUE(link) << korla::text::Utf16ToUtf8(path);
    return link.value_or(korla::shell::LinkFile{});
  }

  HMODULE english_ = nullptr;
};

TEST_F(ShortcutsTest, ThePackageGetsHelpUninstallAndNetworkToolShortcuts) {
  LoadPackage();
  UseEnglishTexts();
  ReadHeadingLine();
  EXPECT_EQ(CreateProgramShortcuts(u"KORLA QX-T7730N Series", u"C:\\Program Files", u"English"), 3u);  // no scan programs
  const std::u16string folder = std::u16string(kStartMenu) + u"\\KORLA\\KORLA QX-T7730N Series";
  // No push-scan link exists because the call stopped at the empty push-scan entry.
  EXPECT_EQ(LinksIn(folder), (std::set<std::string>{"Help file.lnk", "NetWork Tool.lnk", "Uninstall.lnk"}));

  const auto help = Link(folder + u"\\Help file.lnk");
  EXPECT_EQ(help.target, u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KVT30enus.chm");
  EXPECT_EQ(help.description, u"Help files will supply you with all the information about KORLA QX-T7730N Series.");
  EXPECT_EQ(help.showCommand, SW_SHOW);
  const auto uninstall = Link(folder + u"\\Uninstall.lnk");
  EXPECT_EQ(uninstall.target, u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall\\KVT30Uninst.exe");
  const auto tool = Link(folder + u"\\NetWork Tool.lnk");
  EXPECT_EQ(tool.target, u"C:\\Program Files\\KORLA\\KVT30\\x64\\Aerobind.exe");
  EXPECT_EQ(tool.arguments, u" \"KORLA QX-T7730N Series Wireless Setup\"");
  EXPECT_EQ(tool.description, u"");
  // InstallFolder created these levels while building the network tool's target.
  EXPECT_TRUE(Exists(u"C:\\Program Files\\KORLA\\KVT30"));
}

TEST_F(ShortcutsTest, TheModelTypeAndTheConfiguredProgramsDecideTheShortcuts) {
  InstallPackage();
  UseEnglishTexts();
  // Each case names a result and the exact set of links expected. Case 4 stops after the push-scan
  // link, and case 2 stops before it.
  struct Case {
    const char* type;
    const char* wifiArgument;
    const char* pushScan;
    const char* scanApp;
    DWORD result;
    std::set<std::string> links;
  } cases[] = {
      {"3", "Wizard", "Scan\\scantool.exe", "Scan\\app.exe", 0,
       {"Help file.lnk", "Uninstall.lnk", "NetWork Tool.lnk", "Scan to PC Setting.lnk", "Scan APP.lnk"}},
      {"1", "", "Scan\\scantool.exe", "Scan\\app.exe", 0, {"Help file.lnk", "Uninstall.lnk", "Scan to PC Setting.lnk", "Scan APP.lnk"}},
      {"4", "", "Scan\\scantool.exe", "", 3, {"Help file.lnk", "Uninstall.lnk", "NetWork Tool.lnk", "Scan to PC Setting.lnk"}},
      {"2", "", "", "Scan\\app.exe", 3, {"Help file.lnk", "Uninstall.lnk"}},
  };
  for (const Case& c : cases) {
    // Model M takes the case's type. The Other entry, of type 1, never matches, so at most one
    // network tool link is made.
    LoadConfig(std::string(R"(<SERTUP_INFO>
  <MODEL><Model_Info type="1">Other</Model_Info><Model_Info type=")") + c.type + R"(">M</Model_Info></MODEL>
  <CALLWIFI><CallInfo>)" + c.wifiArgument + R"(</CallInfo></CALLWIFI>
  <CreateFolder><Folder><Dir>\P</Dir><Dir>\Q</Dir></Folder><uisname>U</uisname><uisexe>missing.exe</uisexe>
    <wifiexe>%Systembit%\wifi.exe</wifiexe><pushexe>)" + c.pushScan + "</pushexe><appexe>" + c.scanApp + R"(</appexe></CreateFolder>
</SERTUP_INFO>)");
    EXPECT_EQ(CreateProgramShortcuts(u"M", u"C:\\Program Files", u"English"), c.result) << c.type;
    const std::u16string folder = std::u16string(kStartMenu) + u"\\P\\M";
    EXPECT_EQ(LinksIn(folder), c.links) << c.type;
    // Without a help file or uninstaller in the package the links lead to their folders.
    EXPECT_EQ(Link(folder + u"\\Help file.lnk").target, u"C:\\Windows\\System32\\spool\\drivers\\x64");
    EXPECT_EQ(Link(folder + u"\\Uninstall.lnk").target, u"C:\\Windows\\System32\\P\\Q\\U\\");
    if (c.links.contains("NetWork Tool.lnk")) {
      const auto tool = Link(folder + u"\\NetWork Tool.lnk");
      EXPECT_EQ(tool.target, u"C:\\Program Files\\P\\Q\\x64\\wifi.exe");
      // Wizard appears quoted after a space; an empty argument gives none.
      EXPECT_EQ(tool.arguments, *c.wifiArgument ? u" \"Wizard\"" : u"");
    }
    if (c.links.contains("Scan APP.lnk")) {
      const auto app = Link(folder + u"\\Scan APP.lnk");
      EXPECT_EQ(app.target, u"C:\\Program Files\\P\\Q\\Scan\\app.exe");
      EXPECT_EQ(app.arguments, u"\"M\"");
      EXPECT_EQ(app.description, u"The file will help you to run app.exe");
    }
    // Removing the folder keeps each case's link set from mixing with earlier links.
    std::filesystem::remove_all(machine_.Host(std::u16string(kStartMenu) + u"\\P"));
  }
}

// c:\WINNT matches C's root ignoring case. C:\System\Windows is not at the root but stays on drive
// C. Programs has no colon to move.
TEST_F(ShortcutsTest, TheStartMenuMovesToTheWindowsDrive) {
  struct Case {
    std::u16string windows, value, base;
  } cases[] = {
      {u"C:\\Windows", u"C:\\ProgramData\\Start Menu\\Programs", u"C:\\ProgramData\\Start Menu\\Programs"},
      {u"c:\\WINNT", u"E:\\Programs", u"E:\\Programs"},
      {u"D:\\Windows", u"C:\\ProgramData\\Start Menu\\Programs", u"D:\\ProgramData\\Start Menu\\Programs"},
      {u"C:\\System\\Windows", u"C:\\Programs", u"C:\\Programs"},
      {u"D:\\Windows", u"Programs", u"Programs"},
  };
  for (const Case& c : cases) EXPECT_EQ(setup::StartMenuBase(c.windows, c.value), c.base) << korla::text::Utf16ToUtf8(c.windows);
}

TEST_F(ShortcutsTest, WithoutAReadableCommonProgramsTheAllUsersFolderServes) {
  LoadPackage();
  UseEnglishTexts();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_ALL_ACCESS,
                          &key),
            ERROR_SUCCESS);
  // These 203 characters exceed the 127 that CommonPrograms reads, so the all-users folder is used
  // instead.
  const std::u16string tooLong = u"C:\\" + std::u16string(200, u'x');
  ASSERT_EQ(RegSetValueExW(key, u"Common Programs", 0, REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()),
                           static_cast<DWORD>((tooLong.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // Only the uninstall link's presence is checked, which shows the fallback folder was used.
  CreateProgramShortcuts(u"KORLA QX-T7730N Series", u"C:\\Program Files", u"English");
  EXPECT_TRUE(Exists(std::u16string(kStartMenu) + u"\\KORLA\\KORLA QX-T7730N Series\\Uninstall.lnk"));

  // Without the key nothing is made.
  std::filesystem::remove_all(machine_.Host(std::u16string(kStartMenu) + u"\\KORLA"));
  // With the key gone, the call returns before creating any folder.
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"), ERROR_SUCCESS);
  EXPECT_EQ(CreateProgramShortcuts(u"KORLA QX-T7730N Series", u"C:\\Program Files", u"English"), 3u);
  EXPECT_FALSE(Exists(std::u16string(kStartMenu) + u"\\KORLA"));
}

TEST_F(ShortcutsTest, TheScanApplicationGetsADesktopShortcut) {
  LoadConfig(R"(<SERTUP_INFO><CreateFolder><appexe>Scan\ScanApp.exe</appexe></CreateFolder></SERTUP_INFO>)");
  // The folder ends with a backslash because the file name is appended to it directly.
  ASSERT_TRUE(CreateDesktopShortcut(u"Scan APP", u"C:\\Program Files\\KORLA\\KVT30\\Scan\\", u"KORLA QX-T7730N Series"));
  WCHAR desktop[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop), S_OK);
  const auto link = Link(std::u16string(desktop) + u"\\Scan APP KORLA QX-T7730N Series.lnk");
  EXPECT_EQ(link.target, u"C:\\Program Files\\KORLA\\KVT30\\Scan\\ScanApp.exe");
  EXPECT_EQ(link.arguments, u"\"KORLA QX-T7730N Series\"");
  EXPECT_EQ(link.workingDirectory, u"C:\\Program Files\\KORLA\\KVT30\\Scan\\");
  // The save fails for a name containing a newline, so false comes back.
  EXPECT_FALSE(CreateDesktopShortcut(u"Bad\nName", u"C:\\", u"M"));
}

}  // namespace
