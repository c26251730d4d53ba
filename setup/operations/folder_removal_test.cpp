// Folder trees and empty parents removed inside a machine, and the folders
// that configuration text may never make the removal take.
#include "setup/operations/folder_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/temp_machine.h"
#include "setup/operations/package_paths.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

TEST(DescendantTextTest, OnlyTextsBelowTheirBaseAreDescendants) {
  const struct {
    std::u16string_view text;
    bool descendant;
  } cases[] = {
      {u"\\KORLA", true},          {u"\\KORLA\\KVT30", true}, {u"\\KORLA\\\\KVT30\\", true}, {u"/KORLA", true},
      {u"", false},                {u"\\", false},            {u"\\\\", false},              {u"\\..", false},
      {u"\\..\\Windows", false},   {u"\\KORLA\\..", false},   {u"\\.", false},               {u"\\. .", false},
      {u"KORLA", false},           {u"3\\KORLA", false},      {u"\\C:\\Windows", false},     {u"\\*", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDescendantText(c.text), c.descendant) << std::string(c.text.begin(), c.text.end());
}

class FolderRemovalTest : public korla::testing::MachineTest {
 protected:
  void File(std::u16string_view path, const char* content = "x") {
    const fs::path host = machine_.Host(path);
    fs::create_directories(host.parent_path());
    std::ofstream(host) << content;
  }
  bool Exists(std::u16string_view path) { return fs::exists(fs::symlink_status(machine_.Host(path))); }
};

TEST_F(FolderRemovalTest, ATreeGoesWithReadOnlyEntriesAndLinksButNotTheirTargets) {
  File(u"C:\\Program Files\\KORLA\\app.exe");
  File(u"C:\\Program Files\\KORLA\\Data\\Deep\\locked.dat");
  std::u16string deep = u"C:\\Program Files\\KORLA";
  while (deep.size() < 400) deep += u"\\a deeply nested folder";
  File(deep + u"\\far.dat");  // a path longer than MAX_PATH
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Program Files\\KORLA\\Data\\Deep\\locked.dat", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Program Files\\KORLA\\Data", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
  File(u"C:\\Keep\\kept.txt");
  File(u"C:\\Keep\\single.txt");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Keep\\single.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\KORLA\\Linked", u"C:\\Keep", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\KORLA\\single.lnk", u"C:\\Keep\\single.txt", 0));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\Linked Product", u"C:\\Keep", SYMBOLIC_LINK_FLAG_DIRECTORY));

  EXPECT_EQ(DeleteFolderTree(u"C:\\Program Files\\KORLA"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Program Files\\KORLA"));
  EXPECT_EQ(DeleteFolderTree(u"C:\\Program Files\\Linked Product"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Program Files\\Linked Product"));
  EXPECT_TRUE(Exists(u"C:\\Keep\\kept.txt"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Keep\\single.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(Exists(u"C:\\Program Files"));
  EXPECT_EQ(DeleteFolderTree(u"C:\\Program Files\\KORLA"), 2u);  // gone already
}

TEST_F(FolderRemovalTest, TheMachinesOwnFoldersAndStrangePathsAreRefused) {
  const std::u16string marker = u"\\marker.txt";
  const char16_t* own[] = {
      u"C:\\Windows", u"C:\\Windows\\System32", u"C:\\Program Files", u"C:\\Users", u"C:\\ProgramData",
      u"C:\\Windows\\System32\\spool\\drivers\\x64", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3",
      u"C:\\Windows\\System32\\spool",  // holds the driver folder
  };
  for (const char16_t* folder : own) File(folder + marker);
  WCHAR known[MAX_PATH];
  std::vector<std::u16string> refused(std::begin(own), std::end(own));
  for (int csidl : {CSIDL_PROFILE, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_STARTMENU, CSIDL_COMMON_PROGRAMS,
                    CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY}) {
    ASSERT_EQ(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, known), S_OK);
    File(known + marker);
    refused.push_back(known);
  }
  // The same folders spelt otherwise.
  refused.insert(refused.end(), {u"c:\\WINDOWS\\", u"C:\\\\Windows", u"C:\\Windows\\.", u"C:\\Windows\\Temp\\..",
                                 u"C:\\Windows.", u"C:\\Program Files\\KORLA\\..\\..\\Windows", u"C:", u"C:\\",
                                 u"Windows", u"\\Windows", u"\\\\server\\share\\KORLA", u"C:/Windows", u""});
  for (const auto& path : refused) EXPECT_EQ(DeleteFolderTree(path.c_str()), 2u) << std::string(path.begin(), path.end());
  for (const char16_t* folder : own) EXPECT_TRUE(Exists(folder + marker)) << std::string(folder, folder + std::char_traits<char16_t>::length(folder));
  for (std::size_t i = std::size(own); i < std::size(own) + 7; ++i) EXPECT_TRUE(Exists(refused[i] + marker));
  EXPECT_EQ(DeleteFolderTree(nullptr), 2u);
  // Below them a product's folder goes.
  File(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KORLA\\x.dll");
  EXPECT_EQ(DeleteFolderTree(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KORLA"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KORLA"));
}

TEST_F(FolderRemovalTest, LinksOnTheWayAreFollowedBeforeTheGuardDecides) {
  File(u"C:\\Windows\\System32\\spool\\drivers\\x64\\marker.txt");
  File(u"C:\\Program Files\\KORLA\\app.exe");
  File(u"C:\\Keep\\kept.txt");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp", nullptr));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Temp\\win", u"C:\\Windows", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Temp\\deeper", u"win\\System32", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Temp\\programs", u"C:\\Program Files", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Temp\\keep", u"C:\\Keep", SYMBOLIC_LINK_FLAG_DIRECTORY));
  const struct {
    const char16_t* path;
    DWORD result;
  } cases[] = {
      {u"C:\\Temp\\win\\System32", 2},                          // System32 itself
      {u"C:\\temp\\WIN\\system32\\spool\\drivers\\x64", 2},      // the driver folder
      {u"C:\\Temp\\deeper\\spool", 2},                          // through a link to a link
      {u"C:\\Temp\\deeper", 0},                                 // the link goes, where it lies
      {u"C:\\Temp\\keep", 0},
      {u"C:\\Temp\\programs\\KORLA", 0},                         // a product's folder below Program Files
  };
  for (const auto& c : cases) EXPECT_EQ(DeleteFolderTree(c.path), c.result) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\marker.txt"));
  EXPECT_FALSE(Exists(u"C:\\Temp\\keep"));
  EXPECT_FALSE(Exists(u"C:\\Temp\\deeper"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32"));
  EXPECT_TRUE(Exists(u"C:\\Keep\\kept.txt"));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\KORLA"));
  EXPECT_TRUE(Exists(u"C:\\Program Files"));
}

TEST_F(FolderRemovalTest, EmptyParentsGoUpToTheDrive) {
  File(u"C:\\Top\\file.txt");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Top\\Middle", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Top\\Middle\\Leaf", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Empty", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Empty\\Leaf", nullptr));
  EXPECT_EQ(RemoveEmptyFolders(u"C:\\Top\\Middle\\Leaf"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Top\\Middle"));
  EXPECT_TRUE(Exists(u"C:\\Top\\file.txt"));
  EXPECT_EQ(RemoveEmptyFolders(u"C:\\Empty\\Leaf"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Empty"));
  EXPECT_TRUE(Exists(u"C:\\"));
  EXPECT_EQ(RemoveEmptyFolders(u""), 3u);
}

}  // namespace
}  // namespace setup
