// Links in the machine: where they may lead, and what the file functions do
// with them.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"

namespace fs = std::filesystem;
using korla::testing::MachineTest;
using korla::text::Utf16ToUtf8;

namespace {

std::string Read(const fs::path& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Links : public MachineTest {
 protected:
  void SetUp() override {
    fs::create_directories(outside_);
    std::ofstream(outside_ / "KVT30enus.dll") << "host build output";
    fs::create_directories(Drive() / "Data");
    std::ofstream(Drive() / "Data" / "real.txt") << "inside";
  }
  fs::path Drive() const { return machine_.root() / "drives" / "c"; }
  // Plants a host link inside the machine, as a tool or an older machine may have left one.
  void Plant(const fs::path& inDrive, const fs::path& target) {
    fs::create_directories((Drive() / inDrive).parent_path());
    fs::create_symlink(target, Drive() / inDrive);
  }
  static bool Write(const char16_t* path, DWORD disposition, std::string_view text) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
    return ok;
  }
  static std::string ReadThrough(const char16_t* path) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<" + std::to_string(GetLastError()) + ">";
    char buffer[64];
    DWORD read = 0;
    ReadFile(h, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(h);
    return std::string(buffer, read);
  }

  const fs::path outside_ = machine_.root() / "host";  // beside the drives: the host's files
};

TEST_F(Links, NoWindowsPathReachesAHostFileThroughALinkThatLeadsOut) {
  Plant("Windows/Temp/KORLA driver/KVT30enus.dll", outside_ / "KVT30enus.dll");
  Plant("Outside", outside_);
  Plant("Data/dangling.dll", outside_ / "created.dll");  // leads to a host file not made yet
  constexpr char16_t kFile[] = u"C:\\Windows\\Temp\\KORLA driver\\KVT30enus.dll";
  struct Case {
    const char* what;
    std::function<bool()> call;  // true when the call succeeded
  } cases[] = {
      {"write through a file link", [&] { return Write(kFile, CREATE_ALWAYS, "planted"); }},
      {"create through a dangling link", [] { return Write(u"C:\\Data\\dangling.dll", CREATE_ALWAYS, "planted"); }},
      {"write into a folder link", [] { return Write(u"C:\\Outside\\new.dll", CREATE_NEW, "planted"); }},
      {"read through a file link", [&] { return ReadThrough(kFile) == "host build output"; }},
      {"copy onto it", [&] { return CopyFileW(u"C:\\Data\\real.txt", kFile, FALSE) != FALSE; }},
      {"copy from it", [&] { return CopyFileW(kFile, u"C:\\Data\\copy.dll", FALSE) != FALSE; }},
      {"delete in a linked folder", [] { return DeleteFileW(u"C:\\Outside\\KVT30enus.dll") != FALSE; }},
      {"move out of a linked folder", [] { return MoveFileW(u"C:\\Outside\\KVT30enus.dll", u"C:\\Data\\moved.dll") != FALSE; }},
      {"move into a linked folder", [] { return MoveFileW(u"C:\\Data\\real.txt", u"C:\\Outside\\real.txt") != FALSE; }},
      {"make a folder in a linked folder", [] { return CreateDirectoryW(u"C:\\Outside\\Sub", nullptr) != FALSE; }},
      {"read-only through a file link", [&] { return SetFileAttributesW(kFile, FILE_ATTRIBUTE_READONLY) != FALSE; }},
      {"attributes in a linked folder", [] { return GetFileAttributesW(u"C:\\Outside\\KVT30enus.dll") != INVALID_FILE_ATTRIBUTES; }},
      {"find in a linked folder",
       [] {
         WIN32_FIND_DATAW data;
         HANDLE h = FindFirstFileW(u"C:\\Outside\\*", &data);
         if (h != INVALID_HANDLE_VALUE) FindClose(h);
         return h != INVALID_HANDLE_VALUE;
       }},
      {"profile in a linked folder",
       [] { return WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\Outside\\planted.ini") != FALSE; }},
      {"load a module through a file link", [&] { return LoadLibraryW(kFile) != nullptr; }},
      {"enter a linked folder", [] { return SetCurrentDirectoryW(u"C:\\Outside") != FALSE; }},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    const DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_MOD_NOT_FOUND) << c.what << ": " << error;
  }
  EXPECT_EQ(Read(outside_ / "KVT30enus.dll"), "host build output");
  EXPECT_EQ(fs::status(outside_ / "KVT30enus.dll").permissions() & fs::perms::owner_write, fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(Drive() / "Data" / "copy.dll"));

  // The links themselves show as links and go, leaving the host's files.
  EXPECT_EQ(GetFileAttributesW(kFile), FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesW(u"C:\\Outside"), FILE_ATTRIBUTE_REPARSE_POINT);  // where it leads is not looked at
  EXPECT_TRUE(DeleteFileW(kFile));
  EXPECT_EQ(RemoveDirectoryW(u"C:\\Outside"), FALSE);  // not known as a folder
  EXPECT_TRUE(DeleteFileW(u"C:\\Outside"));
  EXPECT_EQ(Read(outside_ / "KVT30enus.dll"), "host build output");
}

TEST_F(Links, AnInstalledProgramIsAPlainFileWhoseWritesStayInTheMachine) {
  const fs::path built = outside_ / "KVT30enus.dll";
  constexpr char16_t kStaged[] = u"C:\\Windows\\Temp\\KORLA driver\\KVT30enus.dll";
  Plant("Windows/Temp/KORLA driver/KVT30enus.dll", built);  // left by an older install
  ASSERT_TRUE(korla::kernel::InstallProgram(built, kStaged));
  EXPECT_EQ(GetFileAttributesW(kStaged), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadThrough(kStaged), "host build output");
  EXPECT_TRUE(Write(kStaged, CREATE_ALWAYS, "rewritten"));
  EXPECT_EQ(ReadThrough(kStaged), "rewritten");
  EXPECT_EQ(Read(built), "host build output");
}

TEST_F(Links, LinksInsideTheMachineLeadWhereTheyPointAndGoAlone) {
  fs::create_directories(Drive() / "Work");
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Work\\Linked", u"C:\\Data", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Data\\link.txt", u"real.txt", 0));  // relative to the link's folder
  EXPECT_EQ(ReadThrough(u"C:\\Data\\link.txt"), "inside");
  EXPECT_EQ(ReadThrough(u"c:\\work\\linked\\REAL.TXT"), "inside");
  EXPECT_TRUE(Write(u"C:\\Work\\Linked\\new.txt", CREATE_NEW, "through"));
  EXPECT_EQ(Read(Drive() / "Data" / "new.txt"), "through");

  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\Linked"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\link.txt"), FILE_ATTRIBUTE_REPARSE_POINT);
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(u"C:\\Data\\link.*", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(found.nFileSizeLow, 0u);
  FindClose(find);
  find = FindFirstFileW(u"C:\\Work\\*", &found);  // ".", "..", then the link
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  while (std::u16string_view(found.cFileName) != u"Linked" && FindNextFileW(find, &found)) {
  }
  EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  FindClose(find);

  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(u"C:\\Work\\Linked"));  // a folder's link is removed as a folder
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\Work\\Linked"));
  EXPECT_TRUE(DeleteFileW(u"C:\\Data\\link.txt"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\Linked"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Read(Drive() / "Data" / "real.txt"), "inside");
  EXPECT_EQ(Read(Drive() / "Data" / "new.txt"), "through");
}

TEST_F(Links, TheFinalPathOfAHandleHasEveryLinkOnTheWayResolved) {
  fs::create_directories(Drive() / "Work");
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Work\\Linked", u"C:\\Data", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Work\\file.lnk", u"C:\\Work\\Linked\\real.txt", 0));
  const auto finalPath = [](const char16_t* path, DWORD flags) -> std::u16string {
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return u"<open " + korla::text::Utf8ToUtf16(std::to_string(GetLastError())) + u">";
    WCHAR buffer[MAX_PATH] = {};
    const DWORD length = GetFinalPathNameByHandleW(h, buffer, MAX_PATH, flags);
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (length == 0) return u"<" + korla::text::Utf8ToUtf16(std::to_string(error)) + u">";
    EXPECT_EQ(length, std::char_traits<char16_t>::length(buffer));
    return buffer;
  };
  const struct {
    const char16_t* path;
    DWORD flags;
    std::u16string expected;
  } cases[] = {
      {u"c:\\work\\linked", FILE_NAME_NORMALIZED, u"\\\\?\\C:\\Data"},
      {u"C:\\Work\\Linked\\REAL.TXT", FILE_NAME_OPENED, u"\\\\?\\C:\\Data\\real.txt"},
      {u"C:\\Work\\file.lnk", VOLUME_NAME_DOS, u"\\\\?\\C:\\Data\\real.txt"},
      {u"C:\\Work", VOLUME_NAME_DOS, u"\\\\?\\C:\\Work"},
      {u"C:\\", VOLUME_NAME_DOS, u"\\\\?\\C:\\"},
      {u"C:\\Work", 0x4 /* VOLUME_NAME_NONE */, u"<87>"},
  };
  for (const auto& c : cases) EXPECT_EQ(finalPath(c.path, c.flags), c.expected) << Utf16ToUtf8(c.path);

  // Too small a buffer: the size needed, terminator included, and nothing written.
  HANDLE h = CreateFileW(u"C:\\Work\\Linked", 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  WCHAR small[4] = {u'x', 0, 0, 0};
  EXPECT_EQ(GetFinalPathNameByHandleW(h, small, 4, 0), 12u);
  EXPECT_EQ(small[0], u'x');
  CloseHandle(h);
}

TEST_F(Links, ALinkMovedSoThatItLeadsOutIsRefused) {
  fs::create_directories(Drive() / "A" / "B");
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\A\\B\\Up", u"..\\..\\Data", SYMBOLIC_LINK_FLAG_DIRECTORY));
  EXPECT_EQ(ReadThrough(u"C:\\A\\B\\Up\\real.txt"), "inside");
  ASSERT_TRUE(MoveFileW(u"C:\\A\\B\\Up", u"C:\\Up"));  // the link itself moves; it now points above the drives
  EXPECT_EQ(ReadThrough(u"C:\\Up\\real.txt"), "<5>");
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\Up") || DeleteFileW(u"C:\\Up"));
}

// One thread swaps a folder with a link that leads out of the drives while
// another works on a file in that folder by name: whichever the name is at
// each moment, no call reads, writes or deletes a host file outside.
TEST_F(Links, ALinkSwappedInWhileAPathIsInUseNeverLeadsOut) {
  std::ofstream(outside_ / "secret.txt") << "outside";
  std::ofstream(outside_ / "victim.txt") << "outside";
  fs::create_directories(Drive() / "X" / "host");
  std::ofstream(Drive() / "X" / "host" / "secret.txt") << "inside";
  fs::create_directories(Drive() / "d1" / "d2");
  // Made where it leads to C:\ and moved up, the link now leads to the machine's own folder.
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\d1\\d2\\L", u"C:\\", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(MoveFileW(u"C:\\d1\\d2\\L", u"C:\\L"));
  ASSERT_EQ(fs::read_symlink(Drive() / "L"), "../..");

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) {
      MoveFileExW(u"C:\\X", u"C:\\T", 0);
      MoveFileExW(u"C:\\L", u"C:\\X", 0);
      MoveFileExW(u"C:\\T", u"C:\\L", 0);
    }
  });
  // Until the reads have met the folder and the link many times each.
  int metFolder = 0, metLink = 0, escapes = 0;
  while (metFolder < 200 || metLink < 200) {
    const std::string read = ReadThrough(u"C:\\X\\host\\secret.txt");
    if (read == "inside") ++metFolder;
    else if (read == "<5>") ++metLink;
    else if (read == "outside") ++escapes;
    Write(u"C:\\X\\host\\planted.txt", CREATE_ALWAYS, "planted");
    DeleteFileW(u"C:\\X\\host\\planted.txt");
    DeleteFileW(u"C:\\X\\host\\victim.txt");
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(escapes, 0);
  EXPECT_EQ(Read(outside_ / "secret.txt"), "outside");
  EXPECT_EQ(Read(outside_ / "victim.txt"), "outside");
  EXPECT_FALSE(fs::exists(outside_ / "planted.txt"));
}

TEST_F(Links, CreatingALinkChecksItsPlaceItsTargetAndTheCaller) {
  fs::create_directories(Drive() / "Work");
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Work\\taken", u"C:\\Data\\real.txt", 0));
  struct Case {
    const char16_t* link;
    const char16_t* target;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {u"C:\\Work\\out", u"..\\..\\..\\..\\..\\etc", SYMBOLIC_LINK_FLAG_DIRECTORY, ERROR_ACCESS_DENIED},
      {u"C:\\Work\\taken", u"C:\\Data", 0, ERROR_ALREADY_EXISTS},
      {u"C:\\Missing\\link", u"C:\\Data", 0, ERROR_PATH_NOT_FOUND},
      {u"C:\\Work\\flags", u"C:\\Data", 0x10, ERROR_INVALID_PARAMETER},
      {u"C:\\Work\\empty", u"", 0, ERROR_INVALID_PARAMETER},
      {u"\\\\server\\share\\link", u"C:\\Data", 0, ERROR_BAD_NETPATH},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(CreateSymbolicLinkW(c.link, c.target, c.flags)) << Utf16ToUtf8(c.link);
    EXPECT_EQ(GetLastError(), c.error) << Utf16ToUtf8(c.link);
  }

  korla::machine::Facts user;
  user.elevated = false;
  machine_.SetFacts(user);
  SetLastError(0);
  EXPECT_FALSE(CreateSymbolicLinkW(u"C:\\Work\\plain", u"C:\\Data", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
}

}  // namespace
