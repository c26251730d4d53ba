// Attributes, folders, and deleting, copying and moving files by name.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kernel/bounded_file.h"
#include "platform/kernel/descriptor_io.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/narrow.h"
#include "platform/kernel/process_table.h"
#include "platform/kernel/share_modes.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;
using namespace korla::kernel;
using namespace korla::kernel::files;
using korla::machine::FinalLink;

namespace {

// stat of an existing file or folder; otherwise false with the missing-file error.
bool StatExisting(const fs::path& host, struct stat* st) {
  if (korla::machine::StatInDrives(host, st) == 0) return true;
  return FailFromErrno(host);
}

// The same for a path whose last component may be a link, which is not followed.
bool LstatExisting(const fs::path& host, struct stat* st) {
  if (korla::machine::LstatInDrives(host, st) == 0) return true;
  return FailFromErrno(host);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether a running process of the machine was started from this file.
bool IsRunningProgram(const struct stat& file) {
  for (const DWORD pid : process_table::RunningIds()) {
    const auto record = process_table::Find(pid);
    const auto image = record ? korla::machine::MapPath(record->image) : std::nullopt;
    struct stat st;
    if (image && korla::machine::StatInDrives(*image, &st) == 0 && SameFile(st, file)) return true;
  }
  return false;
}

// Maps the two paths of a copy or move and finds the source; false with the
// last error set. A move takes links as they are; a copy reads and writes
// where they lead.
bool MapSourceAndTarget(LPCWSTR source, LPCWSTR target, korla::machine::FinalLink links, fs::path* from, fs::path* to,
                        struct stat* sourceStat) {
  auto mappedFrom = Map(source, links);
  if (!mappedFrom) return false;
  auto mappedTo = Map(target, links);
  if (!mappedTo) return false;
  *from = std::move(*mappedFrom);
  *to = std::move(*mappedTo);
  return links == korla::machine::FinalLink::kKeep ? LstatExisting(*from, sourceStat) : StatExisting(*from, sourceStat);
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  auto host = Map(name, FinalLink::kKeep);
  struct stat st;
  if (!host || !LstatExisting(*host, &st)) return INVALID_FILE_ATTRIBUTES;
  return S_ISLNK(st.st_mode) ? LinkAttributes(*host) : AttributesOf(st);
}

WINAPI_EXPORT BOOL WINAPI GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (level != GetFileExInfoStandard || !info) return Fail(ERROR_INVALID_PARAMETER);
  auto host = Map(name, FinalLink::kKeep);
  struct stat st;
  if (!host || !LstatExisting(*host, &st)) return FALSE;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  data->dwFileAttributes = S_ISLNK(st.st_mode) ? LinkAttributes(*host) : AttributesOf(st);
  data->ftCreationTime = CreationTime(st);
  data->ftLastAccessTime = ToFileTime(st.st_atim);
  data->ftLastWriteTime = ToFileTime(st.st_mtim);
  const auto size = S_ISREG(st.st_mode) ? static_cast<unsigned long long>(st.st_size) : 0ull;
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  auto host = Map(name);
  struct stat st;
  if (!host || !StatExisting(*host, &st)) return FALSE;
  if (!S_ISREG(st.st_mode)) return TRUE;  // folders keep no attributes
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
  if (korla::machine::ChmodInDrives(*host, mode & 07777) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  auto host = Map(path);
  if (!host) return FALSE;
  if (korla::machine::MkdirInDrives(*host, 0777) == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
}

WINAPI_EXPORT BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
  return path ? CreateDirectoryW(Widen(path).c_str(), security) : Fail(ERROR_PATH_NOT_FOUND);
}

WINAPI_EXPORT BOOL WINAPI RemoveDirectoryW(LPCWSTR path) {
  auto host = Map(path, FinalLink::kKeep);
  struct stat st;
  if (!host || !LstatExisting(*host, &st)) return FALSE;
  if (S_ISLNK(st.st_mode)) {  // a link to a folder goes, what it leads to stays
    if (!IsFolderLink(*host)) return Fail(ERROR_DIRECTORY);
    return korla::machine::UnlinkInDrives(*host) == 0 ? TRUE : Fail(ErrorFromErrno(errno));
  }
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (korla::machine::RmdirInDrives(*host) != 0) return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI DeleteFileW(LPCWSTR name) {
  auto host = Map(name, FinalLink::kKeep);
  struct stat st;
  if (!host || !LstatExisting(*host, &st)) return FALSE;
  if (S_ISLNK(st.st_mode)) {  // the link goes, what it leads to stays; a folder's link is RemoveDirectoryW's
    if (IsFolderLink(*host)) return Fail(ERROR_ACCESS_DENIED);
    return korla::machine::UnlinkInDrives(*host) == 0 ? TRUE : Fail(ErrorFromErrno(errno));
  }
  if (S_ISDIR(st.st_mode) || IsReadOnly(st) || IsRunningProgram(st)) return Fail(ERROR_ACCESS_DENIED);
  if (RefusedByAnOpen(*host, Access::kDelete)) return Fail(ERROR_SHARING_VIOLATION);
  if (korla::machine::UnlinkInDrives(*host) != 0) return FailFromErrno(*host);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI DeleteFileA(LPCSTR name) { return name ? DeleteFileW(Widen(name).c_str()) : Fail(ERROR_PATH_NOT_FOUND); }

namespace {

// Copies the bytes, the permission bits (and with them the read-only
// attribute) and the last write time. A failed copy leaves no partial target.
bool CopyContents(const fs::path& source, const struct stat& sourceStat, const fs::path& target) {
  const int in = korla::machine::OpenInDrives(source, O_RDONLY);
  if (in < 0) return FailFromErrno(source);
  const int out = korla::machine::OpenInDrives(target, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    ::close(in);
    return FailFromErrno(target);
  }
  const bool ok = korla::kernel::CopyAll(in, out);
  const int error = errno;
  if (ok) {
    const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    ::futimens(out, times);
    ::fchmod(out, sourceStat.st_mode & 07777);
  }
  ::close(in);
  ::close(out);
  if (!ok) {
    korla::machine::UnlinkInDrives(target);
    return Fail(ErrorFromErrno(error));
  }
  return true;
}

// Checks that may refuse to put something at `target` (which exists).
bool MayReplace(const struct stat& target) {
  if (S_ISDIR(target.st_mode) || IsReadOnly(target)) return Fail(ERROR_ACCESS_DENIED);
  return true;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI CopyFileExW(LPCWSTR source, LPCWSTR target, LPPROGRESS_ROUTINE, LPVOID, LPBOOL cancel, DWORD flags) {
  if (cancel && *cancel) return Fail(ERROR_CANCELLED);
  fs::path from, to;
  struct stat src, dst;
  if (!MapSourceAndTarget(source, target, FinalLink::kFollow, &from, &to, &src)) return FALSE;
  if (S_ISDIR(src.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (RefusedByAnOpen(from, Access::kRead)) return Fail(ERROR_SHARING_VIOLATION);
  if (korla::machine::StatInDrives(to, &dst) == 0) {
    if (flags & COPY_FILE_FAIL_IF_EXISTS) return Fail(ERROR_FILE_EXISTS);
    if (SameFile(src, dst) || RefusedByAnOpen(to, Access::kWrite)) return Fail(ERROR_SHARING_VIOLATION);
    if (!MayReplace(dst)) return FALSE;
  }
  return CopyContents(from, src, to);
}

WINAPI_EXPORT BOOL WINAPI CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists) {
  return CopyFileExW(source, target, nullptr, nullptr, nullptr, failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

namespace {

fs::path PendingRenamesFile() { return korla::machine::Root() / "pending_file_renames"; }
std::mutex g_pendingMutex;
// Room for tens of thousands of renames of common paths (twenty of the
// longest); a rename past it is refused.
constexpr std::size_t kMaxPendingRenamesBytes = 4 * 1024 * 1024;

// Windows keeps these for the next start; the machine only records them, one
// "source<TAB>target" line each (UTF-8, full Windows paths).
bool RecordPendingRename(LPCWSTR source, LPCWSTR target) {
  const auto facts = korla::machine::GetFacts();
  if (!facts.administrator || !facts.elevated) return Fail(ERROR_ACCESS_DENIED);
  DWORD error = 0;
  auto from = korla::machine::FullWindowsPath(korla::text::View(source), &error);
  if (!from) return Fail(error);
  std::u16string to;
  if (target && *target) {
    auto full = korla::machine::FullWindowsPath(korla::text::View(target), &error);
    if (!full) return Fail(error);
    to = *full;
  }
  const std::string line = korla::text::Utf16ToUtf8(*from) + '\t' + korla::text::Utf16ToUtf8(to) + '\n';
  std::lock_guard lock(g_pendingMutex);
  std::error_code ignored;
  const std::uintmax_t size = fs::exists(PendingRenamesFile(), ignored) ? fs::file_size(PendingRenamesFile(), ignored) : 0;
  if (size + line.size() > kMaxPendingRenamesBytes) return Fail(ERROR_DISK_FULL);
  std::ofstream out(PendingRenamesFile(), std::ios::app);
  out << line;
  return out ? TRUE : Fail(ERROR_WRITE_FAULT);
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI MoveFileExW(LPCWSTR source, LPCWSTR target, DWORD flags) {
  if (!source) return Fail(ERROR_INVALID_PARAMETER);
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return RecordPendingRename(source, target);
  if (!target) return Fail(ERROR_INVALID_PARAMETER);
  fs::path from, to;
  struct stat src, dst;
  if (!MapSourceAndTarget(source, target, FinalLink::kKeep, &from, &to, &src)) return FALSE;
  const bool targetExists = korla::machine::LstatInDrives(to, &dst) == 0;
  if (targetExists && SameFile(src, dst)) {
    // The same file under another spelling: a change of case renames it.
    const auto name = korla::text::View(target);
    const auto cut = name.find_last_of(u"\\/");
    to = to.parent_path() / korla::text::Utf16ToUtf8(cut == std::u16string_view::npos ? name : name.substr(cut + 1));
  } else if (targetExists) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(src.st_mode) || !MayReplace(dst)) return Fail(ERROR_ACCESS_DENIED);
    if (RefusedByAnOpen(to, Access::kDelete)) return Fail(ERROR_SHARING_VIOLATION);
  }
  if (RefusedByAnOpen(from, Access::kDelete)) return Fail(ERROR_SHARING_VIOLATION);
  // An existing target has passed the checks above; a new one must not appear in the meantime.
  const int rc = korla::machine::RenameInDrives(from, to, targetExists ? 0 : RENAME_NOREPLACE);
  if (rc == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(src.st_mode)) {
    if (!CopyContents(from, src, to)) return FALSE;
    korla::machine::UnlinkInDrives(from);
    return TRUE;
  }
  return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
}

WINAPI_EXPORT BOOL WINAPI MoveFileW(LPCWSTR source, LPCWSTR target) { return MoveFileExW(source, target, MOVEFILE_COPY_ALLOWED); }

namespace korla::kernel {

std::vector<std::pair<std::u16string, std::u16string>> PendingFileRenames() {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  std::lock_guard lock(g_pendingMutex);
  std::istringstream in(ReadBoundedFile(PendingRenamesFile(), kMaxPendingRenamesBytes).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) out.emplace_back(text::Utf8ToUtf16(line.substr(0, tab)), text::Utf8ToUtf16(line.substr(tab + 1)));
  }
  return out;
}

}  // namespace korla::kernel
