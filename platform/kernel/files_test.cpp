/*
 * Checks the emulated Windows file functions against the results and last-error codes real Windows
 * gives, each test running on a fresh machine from MachineTest. The Files fixture writes through
 * CreateFileW and WriteFile, and reads back straight from the host file through machine_.Host, so
 * each check compares what the API did with what actually landed on disk. Tests cover open
 * dispositions, share modes within and across processes, read-only files, copies and moves,
 * delayed renames, wildcard listing, temporary names and path queries. The last test calls
 * MatchesWildcard directly with a table of patterns and names.
 */
#include "platform/kernel/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"

namespace fs = std::filesystem;
using korla::testing::MachineTest;
using korla::text::Utf16ToUtf8;

namespace {

class Files : public MachineTest {
 protected:
  // Writes a file through the Windows functions.
  void Put(const char16_t* path, std::string_view content) {
    // CREATE_ALWAYS makes the file or replaces what is there. The ASSERTs return only from this
    // helper, so a failed write shows up as a failure but does not stop the calling test.
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    CloseHandle(h);
  }
  std::string Get(const char16_t* path) {
    // Reads the host file directly rather than through ReadFile, so the check does not depend on
    // the emulated read path.
    std::ifstream in(machine_.Host(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Find(const char16_t* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    // A failed search comes back as a single "error N" entry carrying GetLastError, so tests can
    // compare the outcome with one vector equality.
    if (h == INVALID_HANDLE_VALUE) return {"error " + std::to_string(GetLastError())};
    do names.push_back(Utf16ToUtf8(data.cFileName));
    while (FindNextFileW(h, &data));
    // A search that ended normally must leave ERROR_NO_MORE_FILES behind, not some other failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

DWORD Error() { return GetLastError(); }

}  // namespace

TEST_F(Files, CreateReadWriteSeekAndSize) {
  HANDLE h = CreateFileW(u"C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A successful CREATE_NEW must also reset the last error to ERROR_SUCCESS.
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(n, 0u);
  // After the reads the pointer is at 11, and moving by -20 would land at -9, so the move is
  // refused with ERROR_NEGATIVE_SEEK.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  LONG high = 1;  // 4 GiB + 5: beyond the file is allowed
  // The low part 5 comes back as the result, and the high part stays 1 in high.
  EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 1);
  LARGE_INTEGER pos{}, to{};
  to.QuadPart = 5;
  ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
  // Moving back to 5 and cutting the file there leaves the first five bytes, which is why the host
  // file reads "hello" below.
  ASSERT_TRUE(SetEndOfFile(h));
  // Starts at 7 so the check below proves GetFileSize writes 0 into the high part.
  DWORD sizeHigh = 7;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 5u);
  EXPECT_EQ(sizeHigh, 0u);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 5);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(Get(u"C:\\data.bin"), "hello");
  // The handle is closed now, so it must no longer work.
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, DispositionsAndTheirErrors) {
  struct Case {
    DWORD disposition;
    bool exists;
    DWORD error;  // last error after the call
    bool opens;
  };
  // Each row gives a disposition, whether the file exists beforehand, the expected last error, and
  // whether a handle comes back. The ALWAYS dispositions still succeed on an existing file but
  // report ERROR_ALREADY_EXISTS.
  const Case cases[] = {
      {CREATE_NEW, false, ERROR_SUCCESS, true},       {CREATE_NEW, true, ERROR_FILE_EXISTS, false},
      {CREATE_ALWAYS, false, ERROR_SUCCESS, true},    {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, true},
      {OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, false}, {OPEN_EXISTING, true, ERROR_SUCCESS, true},
      {OPEN_ALWAYS, false, ERROR_SUCCESS, true},      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, true},
      {TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, false}, {TRUNCATE_EXISTING, true, ERROR_SUCCESS, true},
  };
  for (const auto& c : cases) {
    // Each case starts without the file, so only c.exists decides its state.
    DeleteFileW(u"C:\\f.txt");
    if (c.exists) Put(u"C:\\f.txt", "old");
    // The differently cased name checks that lookups ignore case.
    HANDLE h = CreateFileW(u"c:\\F.TXT", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(Error(), c.error) << c.disposition << " " << c.exists;
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.exists;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Put(u"C:\\f.txt", "keep");
  // OPEN_ALWAYS on an existing file keeps its content, while TRUNCATE_EXISTING below empties it.
  CloseHandle(CreateFileW(u"C:\\f.txt", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
  EXPECT_EQ(Get(u"C:\\f.txt"), "keep");
  CloseHandle(CreateFileW(u"C:\\f.txt", GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr));
  EXPECT_EQ(Get(u"C:\\f.txt"), "");

  EXPECT_EQ(CreateFileW(u"C:\\NoFolder\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Opening a folder fails unless FILE_FLAG_BACKUP_SEMANTICS is given, as the next open shows.
  EXPECT_EQ(CreateFileW(u"C:\\Windows", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE folder = CreateFileW(u"C:\\Windows", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(folder, INVALID_HANDLE_VALUE);
  CloseHandle(folder);
  // A path that climbs above the drive root is refused as a bad path name, not looked up.
  EXPECT_EQ(CreateFileW(u"C:\\..\\..\\etc\\passwd", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BAD_PATHNAME));

  HANDLE readOnlyHandle = CreateFileA("C:\\f.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(readOnlyHandle, "x", 1, &n, nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(readOnlyHandle);
}

TEST_F(Files, ShareModesDecideWhichOpensMayMeet) {
  Put(u"C:\\shared.txt", "data");
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  // A second open succeeds only if the first's share mode allows the second's access and the
  // second's share mode allows the first's access. For example, {W, SR, R, SR} fails because the
  // second does not share the first's writing.
  const Case cases[] = {
      {R, 0, R, SR | SW, false},          // the first shares nothing
      {R, SR, R, SR, true},               // readers sharing reading
      {R, SR, W, SR, false},              // the first does not share writing
      {R, SR | SW, W, SR | SW, true},
      {W, SR, R, SR, false},              // the second does not share the first's writing
      {W, SR, R, SR | SW, true},
      {R, SR, 0, 0, true},                // an open for attributes only meets everything
      {W, SR | SW, R | W, SR | SW, true},
  };
  for (const auto& c : cases) {
    HANDLE first = CreateFileW(u"C:\\shared.txt", c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = CreateFileW(u"C:\\shared.txt", c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
    // &c - cases prints the index of the failing row.
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens) << &c - cases;
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
  }

  // A refused CREATE_ALWAYS leaves the content alone.
  HANDLE reader = CreateFileW(u"C:\\shared.txt", R, SR, nullptr, OPEN_EXISTING, 0, nullptr);
  // The reader shares only reading, so a writing CREATE_ALWAYS is refused before it could
  // truncate.
  EXPECT_EQ(CreateFileW(u"C:\\shared.txt", W, SR, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Get(u"C:\\shared.txt"), "data");
  // Deleting, renaming and copying over an open file need it to share deleting or writing.
  EXPECT_FALSE(DeleteFileW(u"C:\\shared.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(u"C:\\shared.txt", u"C:\\renamed.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  Put(u"C:\\other.txt", "other");
  EXPECT_FALSE(CopyFileW(u"C:\\other.txt", u"C:\\shared.txt", FALSE));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Copying from the file only reads it, which the reader's share mode allows.
  EXPECT_TRUE(CopyFileW(u"C:\\shared.txt", u"C:\\copy.txt", FALSE));  // reading is shared
  CloseHandle(reader);
  // With FILE_SHARE_DELETE in place the delete succeeds while the handle is still open.
  HANDLE sharesDelete = CreateFileW(u"C:\\shared.txt", R, SR | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_TRUE(DeleteFileW(u"C:\\shared.txt"));
  CloseHandle(sharesDelete);
}

TEST_F(Files, ShareModesHoldAcrossProcesses) {
  Put(u"C:\\locked.txt", "data");
  HANDLE h = CreateFileW(u"C:\\locked.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The parent holds the file with share mode 0, so the child's open must fail with
  // ERROR_SHARING_VIOLATION.
  const pid_t child = ::fork();
  if (child == 0) {
    // Another process opens the file anew (the inherited descriptor stays with the parent's open).
    HANDLE other = CreateFileW(u"C:\\locked.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // std::_Exit ends the child at once, skipping exit handlers and stream flushes, and the child
    // reports only through its exit status.
    std::_Exit(other == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  CloseHandle(h);
  // Share mode 0 succeeds only if no other open remains on the file.
  HANDLE again = CreateFileW(u"C:\\locked.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);  // closing the handle released its marks
  CloseHandle(again);
}

TEST_F(Files, NarrowNamesAreInTheAnsiCodePage) {
  HANDLE h = CreateFileA("C:\\caf\xE9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);  // 1252: e acute
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The upper-case lookup matches the lower-case name, so case folding reaches beyond ASCII.
  EXPECT_EQ(GetFileAttributesW(u"C:\\CAFÉ.TXT"), FILE_ATTRIBUTE_NORMAL);
  // On the host the name is stored as UTF-8.
  EXPECT_TRUE(fs::exists(machine_.root() / "drives/c/caf\u00e9.txt"));
  EXPECT_TRUE(DeleteFileA("C:\\caf\xE9.txt"));
}

TEST_F(Files, DeleteOnCloseRemovesTheFile) {
  HANDLE h = CreateFileW(u"C:\\scratch.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The file exists while its handle is open and disappears only at CloseHandle.
  EXPECT_NE(GetFileAttributesW(u"C:\\scratch.tmp"), INVALID_FILE_ATTRIBUTES);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(u"C:\\scratch.tmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, ReadOnlyIsKeptAndHonouredEvenForRoot) {
  Put(u"C:\\ro.txt", "original");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(u"C:\\RO.TXT"), FILE_ATTRIBUTE_READONLY);
  // The read-only attribute is kept as a missing owner-write bit on the host file.
  EXPECT_EQ(fs::status(machine_.Host(u"C:\\ro.txt")).permissions() & fs::perms::owner_write, fs::perms::none);

  EXPECT_EQ(CreateFileW(u"C:\\ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Replacing a read-only file is denied even when the new handle asks only to read.
  EXPECT_EQ(CreateFileW(u"C:\\ro.txt", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(u"C:\\ro.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Put(u"C:\\other.txt", "other");
  EXPECT_FALSE(CopyFileW(u"C:\\other.txt", u"C:\\ro.txt", FALSE));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Every way of overwriting was refused, so the content below is unchanged.
  EXPECT_FALSE(MoveFileExW(u"C:\\other.txt", u"C:\\ro.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Get(u"C:\\ro.txt"), "original");

  HANDLE reader = CreateFileW(u"C:\\ro.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  // A copy carries the attribute along; a read-only file may be renamed.
  ASSERT_TRUE(CopyFileW(u"C:\\ro.txt", u"C:\\copy.txt", TRUE));
  EXPECT_EQ(GetFileAttributesW(u"C:\\copy.txt"), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(MoveFileW(u"C:\\copy.txt", u"C:\\moved.txt"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\moved.txt"), FILE_ATTRIBUTE_READONLY);

  // Clearing the attribute is what makes the delete below succeed.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(u"C:\\ro.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(u"C:\\ro.txt"));

  // Created read-only: the creating handle may still write.
  HANDLE h = CreateFileW(u"C:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(u"C:\\new.txt"), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Get(u"C:\\new.txt"), "abc");
}

TEST_F(Files, AttributesAndTimes) {
  Put(u"C:\\t.txt", "12345");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\t.txt", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows"), FILE_ATTRIBUTE_DIRECTORY);
  // A missing file in an existing folder reports ERROR_FILE_NOT_FOUND, while a missing folder
  // reports ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\none\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  HANDLE h = CreateFileW(u"C:\\t.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const FILETIME written{0x12345600u, 0x01D00000u};  // a time in 2014, a multiple of 100 ns
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
  FILETIME read{};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &read));
  EXPECT_EQ(read.dwLowDateTime, written.dwLowDateTime);
  EXPECT_EQ(read.dwHighDateTime, written.dwHighDateTime);
  CloseHandle(h);
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\t.txt", GetFileExInfoStandard, &data));
  // The write time set through the handle survives the close and is visible by path.
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
}

TEST_F(Files, FoldersCopyMoveAndDeleteErrors) {
  EXPECT_TRUE(CreateDirectoryW(u"C:\\Work", nullptr));
  // Folder names ignore case too, so "work" collides with "Work".
  EXPECT_FALSE(CreateDirectoryW(u"C:\\work", nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The parent "a" does not exist, and no parent is created.
  EXPECT_FALSE(CreateDirectoryA("C:\\a\\b", nullptr));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  Put(u"C:\\Work\\a.txt", "A");

  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Work"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // Removing a file as a folder fails with ERROR_DIRECTORY, and deleting a folder as a file fails
  // with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Work\\a.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFileW(u"C:\\Work"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileA("C:\\Work\\none.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_FALSE(CopyFileW(u"C:\\Work\\none.txt", u"C:\\Work\\b.txt", FALSE));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Differently cased source names still find a.txt. TRUE makes the copy fail when the target
  // exists, as the next call shows.
  ASSERT_TRUE(CopyFileW(u"C:\\work\\A.TXT", u"C:\\Work\\b.txt", TRUE));
  EXPECT_EQ(Get(u"C:\\Work\\b.txt"), "A");
  EXPECT_FALSE(CopyFileW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", TRUE));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  Put(u"C:\\Work\\a.txt", "AA");
  EXPECT_TRUE(CopyFileW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", FALSE));
  EXPECT_EQ(Get(u"C:\\Work\\b.txt"), "AA");
  // Copying a file onto itself fails and leaves the content intact.
  EXPECT_FALSE(CopyFileW(u"C:\\Work\\a.txt", u"C:\\Work\\a.txt", FALSE));
  EXPECT_EQ(Get(u"C:\\Work\\a.txt"), "AA");
  BOOL cancel = TRUE;
  // cancel is already TRUE when the copy starts, so it stops with ERROR_CANCELLED.
  EXPECT_FALSE(CopyFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\c.txt", nullptr, nullptr, &cancel, 0));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_CANCELLED));

  // Without MOVEFILE_REPLACE_EXISTING a move never overwrites.
  EXPECT_FALSE(MoveFileW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  Put(u"C:\\Work\\b.txt", "B");
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Get(u"C:\\Work\\b.txt"), "AA");
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\a.txt"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(MoveFileW(u"C:\\Work\\b.txt", u"C:\\Work\\B.TXT"));  // a change of case only
  // The host name takes the new case.
  EXPECT_TRUE(fs::exists(machine_.root() / "drives/c/Work/B.TXT"));
  ASSERT_TRUE(MoveFileW(u"C:\\Work", u"C:\\Moved"));  // folders move too
  EXPECT_EQ(Get(u"C:\\Moved\\b.txt"), "AA");
  EXPECT_FALSE(MoveFileW(u"C:\\none", u"C:\\x"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(DeleteFileW(u"C:\\Moved\\b.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\Moved"));
  // The folder is gone, so a second removal reports ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Moved"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, RenamesUntilRebootAreOnlyRecorded) {
  Put(u"C:\\old.dll", "x");
  ASSERT_TRUE(MoveFileExW(u"C:\\old.dll", u"C:\\new.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  // A null target records a delete, and it appears in the record as an empty second name.
  ASSERT_TRUE(MoveFileExW(u"C:\\old.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(Get(u"C:\\old.dll"), "x");
  const auto pending = korla::kernel::PendingFileRenames();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].first, u"C:\\old.dll");
  EXPECT_EQ(pending[0].second, u"C:\\new.dll");
  EXPECT_EQ(pending[1].second, u"");

  // Without administrator and elevated rights, recording a delayed rename is denied.
  korla::machine::Facts user;
  user.administrator = false;
  user.elevated = false;
  machine_.SetFacts(user);
  EXPECT_FALSE(MoveFileExW(u"C:\\old.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The record lies in the machine's folder, where anything may have grown it:
// a rename that would take it past its bound is refused, and a record past
// the bound is not read.
TEST_F(Files, TheRecordOfPendingRenamesIsBounded) {
  Put(u"C:\\old.dll", "x");
  ASSERT_TRUE(MoveFileExW(u"C:\\old.dll", u"C:\\new.dll", MOVEFILE_DELAY_UNTIL_REBOOT));
  const auto record = machine_.root() / "pending_file_renames";
  // The bound is 4 MiB, that is 4194304 bytes.
  constexpr std::uintmax_t kBound = 4 * 1024 * 1024;
  std::filesystem::resize_file(record, kBound - 8);  // zeros after the line, which read as no rename
  // Padding the record to 8 bytes below the bound leaves no room for another entry, so the rename
  // fails with ERROR_DISK_FULL and the record still holds one rename.
  EXPECT_FALSE(MoveFileExW(u"C:\\old.dll", u"C:\\newer.dll", MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(korla::kernel::PendingFileRenames().size(), 1u);
  // One byte past the bound, and the whole record is ignored.
  std::filesystem::resize_file(record, kBound + 1);
  EXPECT_TRUE(korla::kernel::PendingFileRenames().empty());
}

TEST_F(Files, FindFollowsTheWindowsWildcardRules) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\F", nullptr));
  for (auto name : {u"C:\\F\\readme", u"C:\\F\\a.txt", u"C:\\F\\B.TXT", u"C:\\F\\a.b.txt", u"C:\\F\\ab.txt", u"C:\\F\\a.txt.bak",
                    u"C:\\F\\abc.doc"})
    Put(name, "");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\F\\Sub", nullptr));
  using V = std::vector<std::string>;
  // "." and ".." come first, then the other names sorted without regard to case. "a.b.txt" comes
  // before "ab.txt" because '.' sorts below letters.
  EXPECT_EQ(Find(u"C:\\F\\*"), (V{".", "..", "a.b.txt", "a.txt", "a.txt.bak", "ab.txt", "abc.doc", "B.TXT", "readme", "Sub"}));
  // In "*.*" the dot before a star may match the end of the name, so names without a dot are found
  // as well.
  EXPECT_EQ(Find(u"C:\\F\\*.*"), Find(u"C:\\F\\*"));
  EXPECT_EQ(Find(u"C:\\f\\*.txt"), (V{"a.b.txt", "a.txt", "ab.txt", "B.TXT"}));
  EXPECT_EQ(Find(u"C:\\F\\?.txt"), (V{"a.txt", "B.TXT"}));
  EXPECT_EQ(Find(u"C:\\F\\a?.txt"), (V{"a.txt", "ab.txt"}));  // ? matches nothing before a dot
  // "." matches because the DOS star stops at its only dot. ".." matches because the star takes
  // the first dot and the trailing dot token matches the second.
  EXPECT_EQ(Find(u"C:\\F\\*."), (V{".", "..", "readme", "Sub"}));  // names without extension
  EXPECT_EQ(Find(u"C:\\F\\readme.*"), (V{"readme"}));
  EXPECT_EQ(Find(u"C:\\F\\A.TXT"), (V{"a.txt"}));
  // The star stops at the last dot, so "a.txt.bak" fails against "t?t".
  EXPECT_EQ(Find(u"C:\\F\\*.t?t"), (V{"a.b.txt", "a.txt", "ab.txt", "B.TXT"}));
  // Error 2 comes from a folder with no matching names, and error 3 from a folder that does not
  // exist.
  EXPECT_EQ(Find(u"C:\\F\\*.none"), (V{"error 2"}));
  EXPECT_EQ(Find(u"C:\\NoSuch\\*"), (V{"error 3"}));
  EXPECT_EQ(Find(u"C:\\*.none"), (V{"error 2"}));

  // A root such as "C:\" is three characters long and gets no "." or ".." entries.
  const auto root = Find(u"C:\\*");  // the root of a drive has no "." and ".."
  EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
  EXPECT_NE(std::find(root.begin(), root.end(), "Windows"), root.end());

  WIN32_FIND_DATAW data;
  // A pattern without wildcards matches the single entry of that name, here a folder.
  HANDLE h = FindFirstFileW(u"C:\\F\\Sub", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  EXPECT_TRUE(SetCurrentDirectoryW(u"C:\\F"));
  // A pattern with no folder part is searched in the current directory set just before.
  EXPECT_EQ(Find(u"ab*"), (V{"ab.txt", "abc.doc"}));
}

TEST_F(Files, TempFileNamesFollowTheWindowsRules) {
  WCHAR temp[MAX_PATH];
  const DWORD len = GetTempPathW(MAX_PATH, temp);
  // The temporary path ends with a backslash, and its length is returned without the terminating
  // zero.
  EXPECT_EQ(std::u16string(temp), korla::machine::UserTempDir() + u"\\");
  EXPECT_EQ(len, std::u16string(temp).size());
  // When the buffer is too small, the needed size including the zero is returned.
  EXPECT_EQ(GetTempPathW(3, temp), len + 1);

  WCHAR name[MAX_PATH];
  std::set<std::u16string> names;
  for (int i = 0; i < 20; ++i) {
    // With unique 0 the function picks the number itself and creates the file, so 20 calls give 20
    // distinct names.
    const UINT number = GetTempFileNameW(u"C:\\Windows\\Temp", u"prefix", 0, name);
    ASSERT_NE(number, 0u);
    const std::u16string n(name);
    // Only the first three characters of the prefix are used.
    EXPECT_TRUE(n.starts_with(u"C:\\Windows\\Temp\\pre")) << Utf16ToUtf8(n);
    EXPECT_TRUE(n.ends_with(u".tmp"));
    // The name is the folder, three prefix characters, four hex digits and ".tmp".
    EXPECT_EQ(n.size(), std::u16string(u"C:\\Windows\\Temp\\pre1234.tmp").size());
    EXPECT_TRUE(fs::exists(machine_.Host(n)));  // created, so the name stays unique
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 20u);

  // With a unique number given, the name is only formed, so the folder need not exist and no file
  // is created.
  EXPECT_EQ(GetTempFileNameW(u"C:\\Nowhere", u"ps", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::u16string(name), u"C:\\Nowhere\\ps1A2B.tmp");
  EXPECT_FALSE(fs::exists(machine_.Host(name)));
  EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"x", 0x1002A, name), 0x1002Au);  // the name uses the low 16 bits
  EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\x002A.tmp");
  // The folder is 3 + 244 = 247 characters long, and a folder that long is refused with
  // ERROR_BUFFER_OVERFLOW.
  EXPECT_EQ(GetTempFileNameW((u"C:\\" + std::u16string(MAX_PATH - 16, u'd')).c_str(), u"x", 0, name), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));

  // With unique 0 the file must be created, so a missing folder fails with ERROR_DIRECTORY.
  EXPECT_EQ(GetTempFileNameW(u"C:\\Nowhere", u"ps", 0, name), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DIRECTORY));

  char narrow[MAX_PATH];
  ASSERT_NE(GetTempFileNameA("C:\\Windows\\Temp", "head", 0, narrow), 0u);
  // 19 is the 16 characters of "C:\Windows\Temp\" plus the three-character prefix "hea".
  EXPECT_EQ(std::string(narrow).substr(0, 19), "C:\\Windows\\Temp\\hea");
  char tempA[MAX_PATH];
  EXPECT_GT(GetTempPathA(MAX_PATH, tempA), 0u);
}

TEST_F(Files, PathQueries) {
  WCHAR buf[MAX_PATH];
  LPWSTR filePart = nullptr;
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Windows"));
  // On success the length excludes the zero: "C:\Windows\Fonts\x.ttf" is 22 characters. The ".."
  // cancels "System32".
  EXPECT_EQ(GetFullPathNameW(u"System32\\..\\Fonts\\x.ttf", MAX_PATH, buf, &filePart), 22u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Windows\\Fonts\\x.ttf");
  EXPECT_EQ(std::u16string(filePart), u"x.ttf");
  // The 17 characters are "C:\Windows\Fonts\". A path ending in a separator has no file part, so
  // filePart is null.
  EXPECT_EQ(GetFullPathNameW(u"Fonts\\", MAX_PATH, buf, &filePart), 17u);
  EXPECT_EQ(filePart, nullptr);
  // The buffer of 5 is too small, so the call returns 16 characters plus the zero.
  EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\Fonts", 5, buf, nullptr), 17u);  // needed size with the zero
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 10u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Missing"));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_EQ(GetWindowsDirectoryW(buf, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
  // "C:\Windows\System32" is 19 characters, plus 1 for the zero, since the buffer of 4 is too
  // small.
  EXPECT_EQ(GetSystemDirectoryW(buf, 4), 20u);
  EXPECT_EQ(GetLongPathNameW(u"C:\\Program Files", buf, MAX_PATH), 16u);
  EXPECT_EQ(GetShortPathNameW(u"C:\\Program Files\\none", buf, MAX_PATH), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  ULARGE_INTEGER freeToCaller{}, total{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &freeToCaller, &total, nullptr));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(freeToCaller.QuadPart, total.QuadPart);
}

TEST(Wildcards, MatchTable) {
  struct Case {
    std::u16string_view pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {u"*", u"anything.at.all", true},  {u"*.*", u"noext", true},      {u"*.txt", u"A.TXT", true},
      {u"*.txt", u"a.txt.bak", false},   {u"*.txt", u"txt", false},     {u"??", u"a", true},
      {u"??", u"abc", false},            {u"a?c", u"abc", true},        {u"*.", u"a.b", false},
      {u"*.", u"ab", true},              {u"x.*", u"x", true},          {u"x.*", u"x.y.z", true},
      {u"*a*b*", u"xaxxbx", true},       {u"*a*b*", u"xbxa", false},    {u"ÄB*", u"äbc", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(korla::kernel::MatchesWildcard(c.pattern, c.name), c.matches) << Utf16ToUtf8(c.pattern) << " " << Utf16ToUtf8(c.name);
}
