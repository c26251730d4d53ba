/*
 * Tests for the machine's path mapping and facts, each run against a throwaway machine. The
 * MachinePaths cases derive from MachineTest, whose machine_ member gives the root and Host() for
 * turning a Windows path into its host file. The MachineFacts cases build a TempMachine
 * themselves, either with chosen facts or by rewriting machine.ini and calling Reload so that
 * GetFacts reads the file again. The path cases check that FullWindowsPath and MapPath accept and
 * refuse the same inputs, and that MapPath and WindowsPathOf invert each other.
 */
#include "platform/kernel/machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"

namespace fs = std::filesystem;
using korla::testing::MachineTest;
namespace machine = korla::machine;

// Adds nothing to MachineTest; it only groups these tests under their own name.
class MachinePaths : public MachineTest {};

TEST_F(MachinePaths, FixedFoldersExistInANewMachine) {
  // Each folder is reached through MapPath, so it must both exist on disk and be reachable by its
  // Windows name.
  for (auto dir : {machine::kSystemDir, machine::kDriverDir, machine::kCommonAppDataDir, machine::kCommonDocumentsDir}) {
    auto host = machine::MapPath(dir);
    ASSERT_TRUE(host);
    EXPECT_TRUE(fs::is_directory(*host)) << host->string();
  }
  // The temporary folder lies under the profile named after the facts' user, so this checks the
  // per-user part of the layout.
  EXPECT_TRUE(fs::is_directory(machine_.Host(machine::UserTempDir())));
}

TEST_F(MachinePaths, LookupIgnoresCaseAndKeepsSpellingOnDisk) {
  // The host spelling is mixed case, so the lookup must match case-insensitively: c:/PROGRAM
  // files\korla\readme.txt, with both slash kinds, must come back as Program
  // Files/KORLA/ReadMe.TXT.
  fs::create_directories(machine_.root() / "drives/c/Program Files/KORLA");
  std::ofstream(machine_.root() / "drives/c/Program Files/KORLA/ReadMe.TXT") << "x";
  auto host = machine::MapPath(u"c:/PROGRAM files\\korla\\readme.txt");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, machine_.root() / "drives/c/Program Files/KORLA/ReadMe.TXT");
  // A name that does not exist yet keeps the caller's spelling below the existing part.
  EXPECT_EQ(*machine::MapPath(u"C:\\program files\\korla\\New\\File.dat"),
            machine_.root() / "drives/c/Program Files/KORLA/New/File.dat");
}

TEST_F(MachinePaths, ResolvesAndRefusesAsWindowsDoes) {
  struct Case {
    std::u16string_view in;
    std::u16string_view full;  // empty: refused with `error`
    DWORD error;
  };
  // Worked cases: in C:\Windows\..\Users\.\Public the .. drops Windows and the lone dot drops
  // itself, giving C:\Users\Public. C:\.. would climb above the drive root. The expected
  // C:\sub\file.txt shows that a new machine's current directory is C:\.
  const Case cases[] = {
      {u"C:\\Windows\\..\\Users\\.\\Public", u"C:\\Users\\Public", 0},
      {u"C:\\\\Windows\\\\\\System32\\", u"C:\\Windows\\System32", 0},
      {u"C:/Windows/System32", u"C:\\Windows\\System32", 0},
      {u"\\\\?\\C:\\Windows", u"C:\\Windows", 0},
      {u"C:\\Windows\\name. . ", u"C:\\Windows\\name", 0},
      {u"\\Windows", u"C:\\Windows", 0},
      {u"sub\\file.txt", u"C:\\sub\\file.txt", 0},
      {u"C:", u"C:\\", 0},
      {u"C:\\..", u"", ERROR_BAD_PATHNAME},
      {u"C:\\Windows\\..\\..\\etc\\passwd", u"", ERROR_BAD_PATHNAME},
      {u"..\\x", u"", ERROR_BAD_PATHNAME},
      {u"C:\\a<b", u"", ERROR_INVALID_NAME},
      {u"C:\\a\\b:stream", u"", ERROR_INVALID_NAME},
      {u"C:\\wild*", u"", ERROR_INVALID_NAME},
      {u"\\\\server\\share\\x", u"", ERROR_BAD_NETPATH},
      {u"", u"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    auto full = machine::FullWindowsPath(c.in, &error);
    // Every input FullWindowsPath refuses must also fail in MapPath, so the two cannot disagree
    // about which paths are valid.
    if (c.full.empty()) {
      EXPECT_FALSE(full) << korla::text::Utf16ToUtf8(c.in);
      EXPECT_EQ(error, c.error) << korla::text::Utf16ToUtf8(c.in);
      EXPECT_FALSE(machine::MapPath(c.in));
    } else {
      ASSERT_TRUE(full) << korla::text::Utf16ToUtf8(c.in);
      EXPECT_EQ(*full, c.full) << korla::text::Utf16ToUtf8(c.in);
    }
  }
}

TEST_F(MachinePaths, RefusesOverLongNamesAndUnknownDrives) {
  DWORD error = 0;
  // A single 256-character component and a 40000-character path are both refused with the same
  // code.
  EXPECT_FALSE(machine::MapPath(u"C:\\" + std::u16string(256, u'a'), &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_FALSE(machine::MapPath(u"C:\\" + std::u16string(40000, u'a'), &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  // An unknown drive letter gives ERROR_PATH_NOT_FOUND, the same code the empty path gets.
  EXPECT_FALSE(machine::MapPath(u"Q:\\file", &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(MachinePaths, CurrentDirectoryAnchorsRelativePaths) {
  // The expected results keep the caller's lower-case windows\system32 and upper-case only the
  // drive letter, so FullWindowsPath does not take the spelling from disk.
  EXPECT_TRUE(machine::SetCurrentDirectory(u"c:\\windows\\system32"));
  EXPECT_EQ(*machine::FullWindowsPath(u"spool\\x"), u"C:\\windows\\system32\\spool\\x");
  EXPECT_EQ(*machine::FullWindowsPath(u"..\\INF"), u"C:\\windows\\INF");
  DWORD error = 0;
  EXPECT_FALSE(machine::SetCurrentDirectory(u"C:\\NoSuchFolder", &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(MachinePaths, HostPathsMapBackToWindowsPaths) {
  // Round trip: a host path that MapPath produced must map back to the same Windows path.
  auto host = machine::MapPath(u"C:\\Windows\\System32\\spool");
  ASSERT_TRUE(host);
  EXPECT_EQ(machine::WindowsPathOf(*host), u"C:\\Windows\\System32\\spool");
  // The drive's own folder maps to the drive root with its trailing backslash.
  EXPECT_EQ(machine::WindowsPathOf(machine_.root() / "drives/c"), u"C:\\");
  EXPECT_FALSE(machine::WindowsPathOf("/etc/passwd"));
  // machine.ini is inside the machine root but outside the drives, so it has no Windows path.
  EXPECT_FALSE(machine::WindowsPathOf(machine_.root() / "machine.ini"));
}

TEST(MachineFacts, WrittenFactsAreReadBack) {
  // Every field is set away from its default, so a field that is lost between writing and reading
  // shows up as a mismatch. The non-ASCII user name must survive the round trip and also become
  // the profile folder's name.
  machine::Facts facts;
  facts.majorVersion = 6;
  facts.minorVersion = 1;
  facts.userName = u"Zoë";
  facts.administrator = false;
  facts.systemLanguage = 0x0804;
  facts.ansiCodePage = 936;
  facts.timeScale = 0.01;
  facts.diskFreeBytes = 209715199;
  korla::testing::TempMachine m(facts);
  const auto read = machine::GetFacts();
  EXPECT_EQ(read.majorVersion, 6u);
  EXPECT_EQ(read.minorVersion, 1u);
  EXPECT_EQ(read.userName, u"Zoë");
  EXPECT_FALSE(read.administrator);
  EXPECT_EQ(read.systemLanguage, 0x0804);
  EXPECT_EQ(read.ansiCodePage, 936u);
  EXPECT_DOUBLE_EQ(read.timeScale, 0.01);
  EXPECT_EQ(read.diskFreeBytes, 209715199u);
  // Left at its default, so the read-back default must stay false.
  EXPECT_FALSE(read.diskQueryFails);
  EXPECT_EQ(machine::UserProfileDir(), u"C:\\Users\\Zoë");
  EXPECT_TRUE(fs::is_directory(m.Host(u"C:\\Users\\Zoë\\AppData\\Roaming")));
}

// machine.ini may have been written by hand: a clock scale the clock cannot
// convert with, or a file far larger than any machine's facts, leaves the
// defaults, and the clock keeps working.
TEST(MachineFacts, FactsOutsideTheirBoundsLeaveTheDefaults) {
  // One machine serves every case. Each case truncates machine.ini and calls Reload, so GetFacts
  // cannot return what the previous case cached.
  korla::testing::TempMachine m;
  // In the over-long case, major_version = 6 follows 70000 bytes, yet 10 is expected: the whole
  // file is ignored, not read up to a cut-off.
  const struct {
    const char* what;
    std::string text;
    double timeScale;
    DWORD majorVersion;
  } cases[] = {
      {"infinite scale", "time_scale = inf\n", 1.0, 10},
      {"scale too small", "time_scale = 1e-300\n", 1.0, 10},
      {"scale too large", "time_scale = 1e300\n", 1.0, 10},
      {"scale not a number", "time_scale = nan\n", 1.0, 10},
      {"scale in range", "time_scale = 1e-3\nmajor_version = 6\n", 1e-3, 6},
      {"over-long file", std::string(70000, '#') + "\nmajor_version = 6\n", 1.0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(m.root() / "machine.ini", std::ios::trunc) << c.text;
    machine::Reload();
    EXPECT_DOUBLE_EQ(machine::GetFacts().timeScale, c.timeScale);
    EXPECT_EQ(machine::GetFacts().majorVersion, c.majorVersion);
    // The tick count must stay positive whatever scale was accepted or refused.
    EXPECT_GT(GetTickCount64(), 0u);
  }
}

// The mask is exactly owner_all, so any group or other bit fails the test.
TEST_F(MachinePaths, OnlyTheOwnerEntersTheRuntimeFolder) {
  const auto perms = fs::status(machine::RuntimeDir()).permissions();
  EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all);
}

// The first line has no newline of its own and the second does. Both must come back as separate
// lines, so the log supplies the missing line end.
TEST_F(MachinePaths, DebugLogCollectsLines) {
  machine::AppendDebugLog("first");
  machine::AppendDebugLog("second\n");
  std::ifstream in(machine::DebugLogPath());
  std::string a, b;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_EQ(a, "first");
  EXPECT_EQ(b, "second");
}
