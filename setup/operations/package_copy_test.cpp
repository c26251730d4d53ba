/*
 * Tests the package copy operations on a test machine from PackageTest, where machine_.Host gives
 * the host path of a machine path. The folder-tree tests check the relative-path arithmetic, the
 * skipped links and paths too long to join. The copy-failure test runs CopyFolderOrExit in a child
 * process started as the package's setup.exe, so its ExitProcess ends the child, and it answers
 * the box through UI automation. The configuration tests load a package or a small SERTUP_INFO
 * text and check where each file lands.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/test_child.h"
#include "platform/user/automation.h"
#include "platform/win32.h"
#include "setup/operations/package_copy.h"
#include "setup/operations/package_fixture.h"

namespace {

using setup::testing::PackageTest;

class PackageCopyTest : public PackageTest {
 protected:
  // Reads a whole machine file as bytes; a missing file reads as empty.
  std::string Read(std::u16string_view path) {
    std::ifstream file(machine_.Host(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
};

// The bytes-plus-one length CopyFolderTree expects: "C:\Source", 9 characters, gives 19.
DWORD RootLength(std::u16string_view root) { return static_cast<DWORD>(root.size() * 2 + 1); }

TEST_F(PackageCopyTest, AFolderTreeIsCopiedWithoutItsLinks) {
  WriteFile(u"C:\\Source\\top.txt", "top");
  WriteFile(u"C:\\Source\\Sub\\Deeper\\deep.txt", "deep");
  WriteFile(u"C:\\Target\\top.txt", "old");
  WriteFile(u"C:\\Elsewhere\\secret.txt", "secret");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Source\\Empty", nullptr));
  // A directory link and a file link, both leading into C:\Elsewhere; neither may appear in the
  // target.
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Source\\Linked", u"C:\\Elsewhere", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Source\\linked.txt", u"C:\\Elsewhere\\secret.txt", 0));

  // The existing "old" top.txt is overwritten, and the empty folder is still made.
  EXPECT_EQ(CopyFolderTree(u"C:\\Source", u"C:\\Target", RootLength(u"C:\\Source")), 0u);
  EXPECT_EQ(Read(u"C:\\Target\\top.txt"), "top");
  EXPECT_EQ(Read(u"C:\\Target\\Sub\\Deeper\\deep.txt"), "deep");
  EXPECT_TRUE(Exists(u"C:\\Target\\Empty"));
  EXPECT_FALSE(Exists(u"C:\\Target\\Linked"));
  EXPECT_FALSE(Exists(u"C:\\Target\\linked.txt"));

  ASSERT_TRUE(CreateDirectoryW(u"C:\\Nothing", nullptr));
  // An empty source gives 0 and writes nothing, so the missing C:\Target2 is never needed.
  EXPECT_EQ(CopyFolderTree(u"C:\\Nothing", u"C:\\Target2", RootLength(u"C:\\Nothing")), 0u);
  EXPECT_EQ(CopyFolderTree(u"C:\\Missing", u"C:\\Target", RootLength(u"C:\\Missing")), 2u);
  EXPECT_EQ(CopyFolderTree(nullptr, u"C:\\Target", 1), 2u);
}

TEST_F(PackageCopyTest, AFileNameTooLongForItsBufferIsSkipped) {
  // The joined target would pass 1023 characters: cut, it would name another file.
  const std::u16string deep = u"C:\\Source\\" + std::u16string(200, u'd') + u"\\" + std::u16string(200, u'e');
  // The target is 484 characters; the "d" level brings it to 685 and "e" to 886, but the file adds
  // 201 more to reach 1087, so the file is skipped.
  const std::u16string target = u"C:\\" + std::u16string(240, u't') + u"\\" + std::u16string(240, u'u');
  WriteFile(deep + u"\\" + std::u16string(200, u'f'), "far");
  WriteFile(u"C:\\Source\\near.txt", "near");
  ASSERT_TRUE(std::filesystem::create_directories(machine_.Host(target)));
  EXPECT_EQ(CopyFolderTree(u"C:\\Source", target.c_str(), RootLength(u"C:\\Source")), 0u);
  EXPECT_EQ(Read(target + u"\\near.txt"), "near");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.Host(target)))
    files += entry.is_regular_file() ? 1 : 0;
  // Only near.txt arrives; any folders made on the way hold no file.
  EXPECT_EQ(files, 1u);
}

// Each case starts a child with a missing source, finds the box by its caption, checks its text
// and reading order, saves a picture of it, confirms it and expects exit code 1.
TEST_F(PackageCopyTest, AMissingSourceFolderEndsSetupAfterTheBox) {
  InstallPackage(u"C:\\Package");
  ASSERT_TRUE(korla::kernel::InstallProgram(SETUP_OPERATIONS_CHILD, u"C:\\Package\\setup.exe"));
  // Arabic keeps the English DLL, so only the language name turns on right-to-left reading.
  struct Case {
    std::u16string language, dll;
    std::u16string text, caption;
    UINT readingFlags;
  } cases[] = {
      {u"English", u"C:\\Package\\x64\\KVT30Setupenus.dll", u"Fail to copy files.", u"Printer Series", 0},
      {u"Arabic", u"C:\\Package\\x64\\KVT30Setupenus.dll", u"Fail to copy files.", u"Printer Series", MB_RIGHT | MB_RTLREADING},
      {u"Simplified_Chinese", u"C:\\Package\\x64\\KVT30Setupzhcn.dll", u"复制文件失败。", u"打印机系列", 0},
  };
  for (const Case& c : cases) {
    // The command line has six words here; the child's copy mode needs seven, the last being the
    // pipe handle it writes its answer to.
    auto run = korla::testing::StartChild(u"C:\\Package\\setup.exe",
                                          u"setup.exe copy C:\\Package\\Missing C:\\Target " + c.language + u" " + c.dll);
    ASSERT_TRUE(run.started);
    HWND box = korla::automation::WaitForWindow(WC_DIALOG, c.caption.c_str());
    ASSERT_NE(box, nullptr) << korla::text::Utf16ToUtf8(c.language);
    const auto content = korla::automation::ReadMessageBox(box);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, c.text);
    EXPECT_EQ(content->flags & (MB_RIGHT | MB_RTLREADING), c.readingFlags);
    std::filesystem::create_directories(KORLA_PICTURE_DIR);
    EXPECT_TRUE(korla::automation::SavePicture(box, std::filesystem::path(KORLA_PICTURE_DIR) /
                                                        ("copy-failed-" + korla::text::Utf16ToUtf8(c.language) + ".png")));
    ASSERT_TRUE(korla::automation::AnswerMessageBox(box, IDOK));
    DWORD exitCode = 0;
    // ExitProcess ends the child before it writes to the pipe, so its output is empty.
    EXPECT_EQ(korla::testing::Finish(run, &exitCode), "");
    EXPECT_EQ(exitCode, 1u);
  }
}

TEST_F(PackageCopyTest, DirectoryTreesAreMadeLevelByLevel) {
  CreateDirectoryTree(u"C:\\Common Files\\X");
  EXPECT_TRUE(Exists(u"C:\\Common Files\\X"));
  // The doubled backslash must not make an empty level, so C:\A must hold B alone.
  CreateDirectoryTree(u"C:\\A\\\\B\\C");
  EXPECT_TRUE(Exists(u"C:\\A\\B\\C"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine_.Host(u"C:\\A")), {}), 1);
  WriteFile(u"C:\\File", "a file");
  // A file in the path stays as it was.
  CreateDirectoryTree(u"C:\\File\\Below");
  EXPECT_EQ(Read(u"C:\\File"), "a file");
}

TEST_F(PackageCopyTest, ThePackageFilesLandWhereTheConfigurationSays) {
  LoadPackage();
  const std::u16string uninstaller = u"C:\\Windows\\System32\\KORLA\\KVT30\\Uninstall";
  // A read-only file from an earlier installation is replaced.
  WriteFile(uninstaller + u"\\setup.exe", "old");
  ASSERT_TRUE(SetFileAttributesW((uninstaller + u"\\setup.exe").c_str(), FILE_ATTRIBUTE_READONLY));

  // Chinese picks the zhcn uninstall DLL, and the help file KVT30zhcn.chm goes to the driver
  // directory's "3" folder.
  EXPECT_EQ(CopyConfiguredFiles(u"Simplified_Chinese"), 0u);
  CopySetupConfig();
  for (const char16_t* name : {u"KVT30.ico", u"KVT30Setupzhcn.dll", u"KVT30Uninst.exe", u"setup.exe", u"Tilvex64.dll", u"SetupCFG.xml"})
    EXPECT_TRUE(Exists(uninstaller + u"\\" + name)) << korla::text::Utf16ToUtf8(name);
  // The English DLL must not be copied for another language.
  EXPECT_FALSE(Exists(uninstaller + u"\\KVT30Setupenus.dll"));
  // The read-only old setup.exe was replaced with the package's copy.
  EXPECT_EQ(Read(uninstaller + u"\\setup.exe"), Read(u"C:\\Windows\\System32\\setup.exe"));
  for (const char16_t* name : {u"mq4870dr.dll", u"mq4870ui.dll", u"KVT30enus.dll", u"Nimbrel.dll", u"Wardlet.exe", u"KVT30zhcn.chm"})
    EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + std::u16string(name))) << korla::text::Utf16ToUtf8(name);
  // The monitors, and the port wizard with its language modules, where the port dialogs load them.
  for (const char16_t* name : {u"KVT30lm.dll", u"KVT30tcp.dll", u"Nimbrel.dll", u"KVT30pmenus.dll", u"KVT30pmzhcn.dll"})
    EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\" + std::u16string(name))) << korla::text::Utf16ToUtf8(name);
}

// Two copy styles in one configuration: Windows 5.1 must take XPSTYLE and 6.1 must take W7STYLE,
// each group hanging from the drive "C:".
TEST_F(PackageCopyTest, TheCopyStyleFollowsTheWindowsVersion) {
  const char* kConfig = R"(<SERTUP_INFO>
  <COPYFILES>
    <XPSTYLE><Common ID="A">\XP\Common</Common><x64 ID="B">\XP\x64</x64></XPSTYLE>
    <W7STYLE><Common ID="A">\W7\Common</Common><x64 ID="B">\W7\x64</x64><x64 ID="NONE">\W7\Empty</x64></W7STYLE>
    <sourcefile ID="A">common.dll</sourcefile>
    <sourcefile ID="B">%Systembit%\a.dll</sourcefile>
  </COPYFILES>
</SERTUP_INFO>)";
  WriteFile(u"C:\\Windows\\System32\\common.dll", "common");
  WriteFile(u"C:\\Windows\\System32\\x64\\a.dll", "64");
  struct Case {
    DWORD major, minor;
    std::u16string used, unused;
  } cases[] = {{5, 1, u"C:\\XP", u"C:\\W7"}, {6, 1, u"C:\\W7", u"C:\\XP"}};
  for (const Case& c : cases) {
    korla::machine::Facts facts;
    facts.majorVersion = c.major;
    facts.minorVersion = c.minor;
    machine_.SetFacts(facts);
    LoadConfig(kConfig);
    EXPECT_EQ(CopyConfiguredFiles(u"English"), 0u);
    EXPECT_EQ(Read(c.used + u"\\Common\\common.dll"), "common");
    EXPECT_EQ(Read(c.used + u"\\x64\\a.dll"), "64");
    EXPECT_FALSE(Exists(c.unused));
    // A group without files still gets its folder.
    if (c.used == u"C:\\W7") {
      EXPECT_TRUE(Exists(u"C:\\W7\\Empty"));
    }
    // Removing the used tree lets the next case check that its unused branch was never written.
    std::filesystem::remove_all(machine_.Host(c.used));
  }
}

TEST_F(PackageCopyTest, ThePrintProcessorMovesToItsFolder) {
  // The processor DLL is named by the DLL_NORMAL entry source_dll with ID "Pro".
  LoadConfig(R"(<SERTUP_INFO><DLL_NORMAL><source_dll ID="Pro">pp.dll</source_dll></DLL_NORMAL></SERTUP_INFO>)");
  WriteFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\pp.dll", "processor");
  CopyPrintProcessorFiles();
  WCHAR folder[MAX_PATH];
  DWORD needed = 0;
  // The spooler itself names the print-processor folder, at level 1, for the local machine.
  ASSERT_TRUE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  EXPECT_EQ(Read(std::u16string(folder) + u"\\pp.dll"), "processor");
}

}  // namespace
