#include "platform/shell/path_functions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/shell/item_id_lists.h"
#include "platform/shell/known_folders.h"
#include "platform/testing/temp_machine.h"

using korla::testing::TempMachine;
using korla::text::Utf16ToUtf8;

namespace {

TEST(PathFunctions, ExistenceAndEmptinessOfFilesAndFolders) {
  TempMachine machine;
  std::filesystem::create_directories(machine.Host(u"C:\\Full\\Inner"));
  std::filesystem::create_directories(machine.Host(u"C:\\Empty"));
  std::ofstream(machine.Host(u"C:\\Full\\file.txt")) << "x";
  struct Case {
    const char16_t* path;
    BOOL exists, emptyFolder;
  } cases[] = {
      {u"C:\\Full", TRUE, FALSE},
      {u"c:\\full\\", TRUE, FALSE},
      {u"C:\\Full\\Inner", TRUE, TRUE},
      {u"C:\\Empty", TRUE, TRUE},
      {u"C:\\Full\\FILE.TXT", TRUE, FALSE},  // a file is no empty folder
      {u"C:\\Missing", FALSE, FALSE},
      {u"C:\\..\\..\\..", FALSE, FALSE},  // outside the drive
      {nullptr, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    const std::string what = c.path ? Utf16ToUtf8(c.path) : "null";
    EXPECT_EQ(PathFileExistsW(c.path), c.exists) << what;
    EXPECT_EQ(PathIsDirectoryEmptyW(c.path), c.emptyFolder) << what;
  }
}

TEST(PathFunctions, AppendJoinsWithOneBackslashAndResolvesDots) {
  struct Case {
    const char16_t* path;
    const char16_t* more;
    BOOL ok;
    const char16_t* result;
  } cases[] = {
      {u"C:\\Windows\\System32", u"rundll32.exe", TRUE, u"C:\\Windows\\System32\\rundll32.exe"},
      {u"C:\\Windows\\System32\\", u"rundll32.exe", TRUE, u"C:\\Windows\\System32\\rundll32.exe"},
      {u"C:\\Windows", u"\\System32", TRUE, u"C:\\Windows\\System32"},
      {u"C:\\", u"KORLA", TRUE, u"C:\\KORLA"},
      {u"C:\\a\\b", u"..\\c", TRUE, u"C:\\a\\c"},
      {u"C:\\a", u".\\b", TRUE, u"C:\\a\\b"},
      {u"..\\path1\\path2", u"path3", TRUE, u"\\path1\\path2\\path3"},
      {u"C:\\a", u"D:\\b", TRUE, u"D:\\b"},
  };
  for (const auto& c : cases) {
    WCHAR buffer[MAX_PATH];
    std::u16string(c.path).copy(buffer, MAX_PATH);
    buffer[std::u16string_view(c.path).size()] = 0;
    EXPECT_EQ(PathAppendW(buffer, c.more), c.ok) << Utf16ToUtf8(c.more);
    EXPECT_EQ(std::u16string(buffer), c.result) << Utf16ToUtf8(c.more);
  }

  // A result too long for MAX_PATH leaves the path as it was, never cut.
  WCHAR buffer[MAX_PATH] = u"C:\\Folder";
  const std::u16string longName(MAX_PATH - 10, u'x');
  EXPECT_FALSE(PathAppendW(buffer, longName.c_str()));
  EXPECT_EQ(std::u16string(buffer), u"C:\\Folder");
  EXPECT_FALSE(PathAppendW(nullptr, u"x"));
  EXPECT_FALSE(PathAppendW(buffer, nullptr));
}

TEST(PathFunctions, AddBackslashOnlyWhereOneIsMissingAndFits) {
  WCHAR path[MAX_PATH] = u"C:\\Windows";
  EXPECT_EQ(PathAddBackslashW(path), path + 11);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\");
  EXPECT_EQ(PathAddBackslashW(path), path + 11);  // already there
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\");
  WCHAR empty[MAX_PATH] = u"";
  EXPECT_EQ(PathAddBackslashW(empty), empty);
  EXPECT_EQ(empty[0], u'\0');

  WCHAR full[MAX_PATH];
  std::fill(full, full + MAX_PATH - 1, u'a');
  full[MAX_PATH - 1] = 0;  // 259 characters: no room for a backslash
  EXPECT_EQ(PathAddBackslashW(full), nullptr);
  EXPECT_EQ(full[MAX_PATH - 2], u'a');
  full[MAX_PATH - 2] = 0;  // 258: the backslash and the zero fill the buffer
  EXPECT_EQ(PathAddBackslashW(full), full + MAX_PATH - 1);
  EXPECT_EQ(full[MAX_PATH - 2], u'\\');
}

TEST(ItemIdLists, AKnownFolderIsFoundByItsListAndTheListIsFreed) {
  TempMachine machine;
  struct Case {
    int folder;
    HRESULT hr;
    const char16_t* path;
  } cases[] = {
      {CSIDL_DESKTOPDIRECTORY, S_OK, u"C:\\Users\\User\\Desktop"},
      {CSIDL_COMMON_PROGRAMS, S_OK, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {CSIDL_SYSTEM, S_OK, u"C:\\Windows\\System32"},
      {0x7F, E_INVALIDARG, u""},
  };
  for (const auto& c : cases) {
    PIDLIST_ABSOLUTE list = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, c.folder, &list), c.hr) << c.folder;
    WCHAR path[MAX_PATH] = u"garbage";
    EXPECT_EQ(SHGetPathFromIDListW(list, path), c.hr == S_OK) << c.folder;
    EXPECT_EQ(std::u16string(path), c.path) << c.folder;
    if (c.hr != S_OK) {
      EXPECT_EQ(list, nullptr);
    }
    ILFree(list);
  }
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_SYSTEM, nullptr), E_INVALIDARG);

  // The empty list is the desktop.
  const USHORT end = 0;
  WCHAR path[MAX_PATH];
  EXPECT_TRUE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(&end), path));
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\User\\Desktop");

  // A missing folder fails as SHGetFolderPathW does.
  std::filesystem::remove_all(machine.Host(u"C:\\Users\\User\\Desktop"));
  PIDLIST_ABSOLUTE list = nullptr;
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(list, nullptr);
}

}  // namespace
