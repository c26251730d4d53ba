// Folder trees and empty parents removed inside a machine, and the folders
// that configuration text may never make the removal take.
#include "setup/operations/folder_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"
#include "setup/operations/package_paths.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// A descendant text starts with a backslash or slash and names at least one part, and doubled or
// trailing separators pass. Refused are an empty text, separators alone, "." or ".." parts, a part
// ending in a dot, a text without a leading separator, a drive and a wildcard.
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
  // The texts are narrowed unit by unit for printing, which is enough for these ASCII cases.
  for (const auto& c : cases) EXPECT_EQ(IsDescendantText(c.text), c.descendant) << std::string(c.text.begin(), c.text.end());
}

class FolderRemovalTest : public korla::testing::MachineTest {
 protected:
  // Creates the missing folders first, then writes the content at the host path that machine_.Host
  // gives for the machine path.
  void File(std::u16string_view path, const char* content = "x") {
    const fs::path host = machine_.Host(path);
    fs::create_directories(host.parent_path());
    std::ofstream(host) << content;
  }
  // symlink_status does not follow a link, so a link counts as present even when its target is
  // gone.
  bool Exists(std::u16string_view path) { return fs::exists(fs::symlink_status(machine_.Host(path))); }
};

TEST_F(FolderRemovalTest, ATreeGoesWithReadOnlyEntriesAndLinksButNotTheirTargets) {
  File(u"C:\\Program Files\\KORLA\\app.exe");
  File(u"C:\\Program Files\\KORLA\\Data\\Deep\\locked.dat");
  std::u16string deep = u"C:\\Program Files\\KORLA";
  while (deep.size() < 400) deep += u"\\a deeply nested folder";
  // Parts of 23 chars are added until the path reaches at least 400 chars, past MAX_PATH's 260.
  File(deep + u"\\far.dat");  // a path longer than MAX_PATH
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Program Files\\KORLA\\Data\\Deep\\locked.dat", FILE_ATTRIBUTE_READONLY));
  // A read-only folder inside the tree: RemoveEntry resets it to normal attributes before removing
  // what it holds.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Program Files\\KORLA\\Data", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
  File(u"C:\\Keep\\kept.txt");
  File(u"C:\\Keep\\single.txt");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Keep\\single.txt", FILE_ATTRIBUTE_READONLY));
  // The first two links lead out of the tree into C:\Keep; the third lies directly in Program
  // Files.
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\KORLA\\Linked", u"C:\\Keep", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\KORLA\\single.lnk", u"C:\\Keep\\single.txt", 0));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\Linked Product", u"C:\\Keep", SYMBOLIC_LINK_FLAG_DIRECTORY));

  // The whole tree goes, each link removed as a link, so C:\Keep and its files stay.
  EXPECT_EQ(DeleteFolderTree(u"C:\\Program Files\\KORLA"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Program Files\\KORLA"));
  // A root that is itself a link is judged where it lies, by its spelt holding folder and its own
  // name. Only the link goes, not C:\Keep.
  EXPECT_EQ(DeleteFolderTree(u"C:\\Program Files\\Linked Product"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Program Files\\Linked Product"));
  EXPECT_TRUE(Exists(u"C:\\Keep\\kept.txt"));
  // The target keeps exactly its read-only attribute, because removing a link never resets what it
  // leads to.
  EXPECT_EQ(GetFileAttributesW(u"C:\\Keep\\single.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(Exists(u"C:\\Program Files"));
  // The path no longer exists, so the result is 2.
  EXPECT_EQ(DeleteFolderTree(u"C:\\Program Files\\KORLA"), 2u);  // gone already
}

// A path that names a file goes as the file it is, read-only or not.
TEST_F(FolderRemovalTest, APathThatNamesAFileTakesTheFile) {
  File(u"C:\\Program Files\\KORLA\\settings.dat");
  File(u"C:\\Program Files\\KORLA\\locked.dat");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Program Files\\KORLA\\locked.dat", FILE_ATTRIBUTE_READONLY));
  for (const char16_t* file : {u"C:\\Program Files\\KORLA\\settings.dat", u"C:\\Program Files\\KORLA\\locked.dat"}) {
    // With a file path, the listing below it finds nothing, and both RemoveDirectoryW attempts
    // fail. DeleteFileW after the reset to normal attributes then takes the file, read-only or
    // not.
    EXPECT_EQ(DeleteFolderTree(file), 0u);
    EXPECT_FALSE(Exists(file)) << korla::text::Utf16ToUtf8(file);
  }
  // Only the named files go; the folder holding them stays.
  EXPECT_TRUE(Exists(u"C:\\Program Files\\KORLA"));
}

// The folders the machine keeps stay, whether another user's or the
// system's; the product's own folders below them go.
TEST_F(FolderRemovalTest, WhatTheMachineKeepsStaysAndTheProductsFoldersGo) {
  // The current user's profile, which lies in C:\Users beside the others listed below.
  const std::u16string user = u"C:\\Users\\" + korla::machine::GetFacts().userName;
  const struct {
    std::u16string folder;
    bool goes;
  } cases[] = {
      {u"C:\\Windows", false},
      {u"C:\\Windows\\System32", false},
      {u"C:\\Windows\\System32\\spool", false},  // holds the driver folder
      {u"C:\\Windows\\System32\\spool\\drivers\\x64", false},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", false},
      {u"C:\\Windows\\System32\\spool\\PRINTERS", false},
      {u"C:\\Windows\\System32\\drivers", false},
      {u"C:\\Windows\\System32\\config", false},
      {u"C:\\Windows\\System32\\DriverStore\\FileRepository", false},
      {u"C:\\Windows\\INF", false},
      {u"C:\\Windows\\Fonts", false},
      {u"C:\\Windows\\Temp", false},
      {u"C:\\Windows\\Temp\\Vendor", false},  // in the Windows folder, only the product's folder goes
      {u"C:\\Program Files", false},
      {u"C:\\Program Files (x86)", false},
      {u"C:\\Program Files\\Common Files", false},
      {u"C:\\Program Files (x86)\\Common Files", false},
      {u"C:\\ProgramData", false},
      {u"C:\\ProgramData\\Microsoft", false},  // holds the common Start menu
      {u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu", false},
      {u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", false},  // every user's programs
      {u"C:\\Users", false},
      {u"C:\\Users\\Public", false},
      {u"C:\\Users\\Public\\Desktop", false},
      {user, false},
      {user + u"\\AppData\\Roaming", false},
      {user + u"\\AppData\\Local", false},
      {user + u"\\Desktop", false},
      {user + u"\\Documents", false},
      {user + u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", false},  // the user's own programs
      {u"C:\\Users\\Other", false},  // another user's profile, and what it keeps
      {u"C:\\Users\\Other\\AppData", false},
      {u"C:\\Users\\Other\\AppData\\Roaming", false},
      {u"C:\\Users\\Other\\AppData\\Local", false},
      {u"C:\\Users\\Other\\AppData\\Roaming\\Microsoft", false},  // holds the user's Start menu
      {u"C:\\Users\\Other\\Documents", false},
      {u"C:\\Users\\Other\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", false},
      // The product's folders.
      {u"C:\\Windows\\KORLA", true},
      {u"C:\\Windows\\System32\\KORLA", true},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KORLA", true},
      {u"C:\\Windows\\twain_32\\korla\\KVT30", true},
      {u"C:\\Program Files\\KORLA", true},
      {u"C:\\Program Files\\Common Files\\KORLA", true},
      {u"C:\\ProgramData\\KORLA", true},
      {u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\KORLA", true},
      {user + u"\\AppData\\Roaming\\KORLA", true},
      {u"C:\\Users\\Other\\AppData\\Roaming\\KORLA", true},
      {u"C:\\Users\\Other\\AppData\\Local\\Vendor", true},
      {u"C:\\Vendor", true},
  };
  const std::u16string marker = u"\\marker.txt";
  // Every marker is written before any removal, so at the end each marker shows whether its folder
  // survived every removal in the list, including removals of folders listed after it.
  for (const auto& c : cases) File(c.folder + marker);
  for (const auto& c : cases) {
    SCOPED_TRACE(korla::text::Utf16ToUtf8(c.folder));
    // The guard and the removal must agree: 0 for each folder that goes, 2 for each kept one.
    EXPECT_EQ(IsRemovableFolder(c.folder), c.goes);
    EXPECT_EQ(DeleteFolderTree(c.folder.c_str()), c.goes ? 0u : 2u);
  }
  for (const auto& c : cases) EXPECT_EQ(Exists(c.folder + marker), !c.goes) << korla::text::Utf16ToUtf8(c.folder);
}

TEST_F(FolderRemovalTest, StrangePathsAreRefused) {
  File(u"C:\\Windows\\marker.txt");
  const char16_t* refused[] = {u"c:\\WINDOWS\\", u"C:\\\\Windows", u"C:\\Windows\\.", u"C:\\Windows\\Temp\\..",
                               u"C:\\Windows.", u"C:\\Program Files\\KORLA\\..\\..\\Windows", u"C:", u"C:\\",
                               u"Windows", u"\\Windows", u"\\\\server\\share\\KORLA", u"C:/Windows", u"",
                               u"C:\\Program Files\\KORLA.", u"C:\\Program Files\\KORLA "};
  for (const char16_t* path : refused) {
    SCOPED_TRACE(korla::text::Utf16ToUtf8(path));
    EXPECT_FALSE(IsRemovableFolder(path));
    EXPECT_EQ(DeleteFolderTree(path), 2u);
  }
  EXPECT_TRUE(Exists(u"C:\\Windows\\marker.txt"));
  EXPECT_EQ(DeleteFolderTree(nullptr), 2u);
}

// Every spelling by which the machine's file lookup finds a kept folder is
// refused: the guard folds exactly as the lookup matches names.
TEST_F(FolderRemovalTest, EverySpellingTheLookupTakesForAKeptFolderIsRefused) {
  // The units the lookup's comparison takes for each letter; the lookup
  // finds each folder by each spelling made of them (asserted below).
  std::map<char16_t, std::u16string> unitsOf;
  // Each nonzero 16-bit unit is compared with each ASCII capital through EqualsNoCase. For every
  // letter this collects each unit the comparison takes as that letter.
  for (char32_t code = 1; code <= 0xFFFF; ++code) {
    const char16_t unit = static_cast<char16_t>(code);
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
      if (korla::text::EqualsNoCase({&unit, 1}, {&letter, 1})) unitsOf[letter] += unit;
  }
  ASSERT_EQ(unitsOf[u'S'], u"Ss\u017f");
  ASSERT_EQ(unitsOf[u'I'], u"Ii\u0131");
  ASSERT_EQ(unitsOf[u'K'], u"Kk");

  const char16_t* kept[] = {u"C:\\Program Files", u"C:\\Program Files\\Common Files", u"C:\\Program Files (x86)\\Common Files",
                            u"C:\\Users\\Public\\Desktop", u"C:\\Users\\Other\\AppData\\Roaming", u"C:\\Users\\Other\\AppData\\Local",
                            u"C:\\Windows\\System32", u"C:\\Windows\\System32\\drivers", u"C:\\Windows\\INF"};
  for (const char16_t* folder : kept) {
    File(folder + std::u16string(u"\\marker.txt"));
    const std::u16string spelt = folder;
    // Starting at 3 skips "C:\". One position at a time is replaced by each unit that matches it.
    for (std::size_t at = 3; at < spelt.size(); ++at) {
      // A lower-case ASCII letter is raised by 32 to its capital, and other units stay. A space,
      // backslash, digit or parenthesis then finds an empty string in unitsOf and gets no variant.
      const char16_t letter = spelt[at] >= u'a' && spelt[at] <= u'z' ? static_cast<char16_t>(spelt[at] - 32) : spelt[at];
      for (char16_t unit : unitsOf[letter]) {
        std::u16string variant = spelt;
        variant[at] = unit;
        // The lookup must find the kept folder by this spelling, so the refusal below covers a
        // spelling that really reaches it.
        ASSERT_NE(GetFileAttributesW(variant.c_str()), INVALID_FILE_ATTRIBUTES) << korla::text::Utf16ToUtf8(variant);
        EXPECT_FALSE(IsRemovableFolder(variant)) << korla::text::Utf16ToUtf8(variant);
        EXPECT_EQ(DeleteFolderTree(variant.c_str()), 2u) << korla::text::Utf16ToUtf8(variant);
      }
    }
    // No variant took the marker.
    EXPECT_TRUE(Exists(folder + std::u16string(u"\\marker.txt"))) << korla::text::Utf16ToUtf8(folder);
  }
}

TEST_F(FolderRemovalTest, LinksOnTheWayAreFollowedBeforeTheGuardDecides) {
  File(u"C:\\Windows\\System32\\spool\\drivers\\x64\\marker.txt");
  File(u"C:\\Program Files\\KORLA\\app.exe");
  File(u"C:\\Keep\\kept.txt");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp", nullptr));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Temp\\win", u"C:\\Windows", SYMBOLIC_LINK_FLAG_DIRECTORY));
  // The relative target is resolved from the link's folder, C:\Temp, so deeper leads through the
  // link win to C:\Windows\System32: a link to a link.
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
  // Each path is judged where its holding folder leads. C:\Temp\deeper\spool resolves to
  // C:\Windows\System32\spool, which holds the driver folder, so 2. C:\Temp\deeper keeps its own
  // name in C:\Temp and only the link goes. C:\Temp\programs\KORLA resolves to C:\Program
  // Files\KORLA, which goes.
  for (const auto& c : cases) EXPECT_EQ(DeleteFolderTree(c.path), c.result) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\marker.txt"));
  EXPECT_FALSE(Exists(u"C:\\Temp\\keep"));
  EXPECT_FALSE(Exists(u"C:\\Temp\\deeper"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32"));
  EXPECT_TRUE(Exists(u"C:\\Keep\\kept.txt"));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\KORLA"));
  EXPECT_TRUE(Exists(u"C:\\Program Files"));
}

// Empty from the start or emptied by the removal, a folder the machine keeps
// stays; so does one a link on the way leads to.
TEST_F(FolderRemovalTest, EmptyParentsTheMachineKeepsStay) {
  File(u"C:\\Windows\\Temp\\KORLA\\KVT30\\x.dat");
  // KVT30 goes, then the walk goes up. C:\Windows\Temp\KORLA is empty and the product's named
  // folder, so it goes. C:\Windows\Temp is refused, so the walk stops before reaching the base.
  DeleteTreeBelow(u"C:\\Windows", u"\\Temp\\KORLA\\KVT30", true);
  EXPECT_FALSE(Exists(u"C:\\Windows\\Temp\\KORLA"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\Temp"));
  // Fonts lies in the Windows folder outside the product's folder and stays. The second spelling
  // swaps in a unit the lookup takes as s and is refused the same way.
  DeleteTreeBelow(u"C:\\Windows", u"\\Fonts", true);
  DeleteTreeBelow(u"C:\\Windows", u"\\font\u017f", true);
  EXPECT_TRUE(Exists(u"C:\\Windows\\Fonts"));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\KORLA", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp\\KORLA\\Leaf", nullptr));
  // Leaf goes, then KORLA, now empty. Temp and Windows are refused, and the walk ends once only
  // "C:" remains.
  EXPECT_EQ(RemoveEmptyFolders(u"C:\\Windows\\Temp\\KORLA\\Leaf"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Windows\\Temp\\KORLA"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\Temp"));
  File(u"C:\\Program Files\\KORLA\\app.exe");
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Program Files\\KORLA\\win", u"C:\\Windows", SYMBOLIC_LINK_FLAG_DIRECTORY));
  // The spelt path lies in the product's folder, but the link win leads its holder to C:\Windows.
  // The resolved C:\Windows\Temp is refused, so neither DeleteTreeBelow nor RemoveEmptyFolders
  // removes anything.
  DeleteTreeBelow(u"C:\\Program Files", u"\\KORLA\\win\\Temp", true);
  EXPECT_EQ(RemoveEmptyFolders(u"C:\\Program Files\\KORLA\\win\\Temp"), 0u);
  EXPECT_TRUE(Exists(u"C:\\Windows\\Temp"));
}

TEST_F(FolderRemovalTest, EmptyParentsGoUpToTheDrive) {
  File(u"C:\\Top\\file.txt");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Top\\Middle", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Top\\Middle\\Leaf", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Empty", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Empty\\Leaf", nullptr));
  // A folder that is not empty stays but does not stop the walk: Leaf and Middle go, C:\Top stays
  // for its file, and the walk goes on up.
  EXPECT_EQ(RemoveEmptyFolders(u"C:\\Top\\Middle\\Leaf"), 0u);
  EXPECT_FALSE(Exists(u"C:\\Top\\Middle"));
  EXPECT_TRUE(Exists(u"C:\\Top\\file.txt"));
  EXPECT_EQ(RemoveEmptyFolders(u"C:\\Empty\\Leaf"), 0u);
  // Both go. The walk stops once only "C:" remains, so the drive root is never tried.
  EXPECT_FALSE(Exists(u"C:\\Empty"));
  EXPECT_TRUE(Exists(u"C:\\"));
  // An empty path returns 3 and touches nothing.
  EXPECT_EQ(RemoveEmptyFolders(u""), 3u);
}

}  // namespace
}  // namespace setup
