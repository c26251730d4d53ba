// Files, directories, attributes, find, copy/move/delete and the machine's
// fixed folders and temporary files.
//
// Every path is a Windows path of the machine and goes through
// korla::machine::MapPath. FILE_ATTRIBUTE_READONLY of a file is kept in the
// machine as the file's owner-write permission bit (cleared: read-only), so
// every process and tool sees it and it travels with copies and moves; the
// layer honours it itself, even for root: opening for writing, truncating,
// deleting and replacing a read-only file fail with ERROR_ACCESS_DENIED (a
// read-only file may still be renamed, as on Windows). Other attributes
// (hidden, system, archive) and the read-only attribute of folders are not
// kept. Share modes hold between opens in all processes of the machine
// (ERROR_SHARING_VIOLATION), also against deleting, renaming and copying over
// an open file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#define DELETE 0x00010000u

#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define MOVEFILE_REPLACE_EXISTING 0x1u
#define MOVEFILE_COPY_ALLOWED 0x2u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x4u
#define MOVEFILE_WRITE_THROUGH 0x8u
#define COPY_FILE_FAIL_IF_EXISTS 0x1u

#define ERROR_NOT_SAME_DEVICE 17L

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
static_assert(sizeof(WIN32_FIND_DATAW) == 592 && offsetof(WIN32_FIND_DATAW, cFileName) == 44);

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

using LPPROGRESS_ROUTINE = DWORD(CALLBACK*)(LARGE_INTEGER totalSize, LARGE_INTEGER transferred, LARGE_INTEGER streamSize,
                                            LARGE_INTEGER streamTransferred, DWORD stream, DWORD reason, HANDLE source,
                                            HANDLE destination, LPVOID data);

namespace korla::kernel {

// An open file (or, with FILE_FLAG_BACKUP_SEMANTICS, folder) behind a HANDLE.
class KORLA_EXPORT File : public KernelObject {
 public:
  File(int fd, std::filesystem::path path, bool canRead, bool canWrite, bool deleteOnClose);
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Read(void* buffer, DWORD size, DWORD* done) override;
  bool Write(const void* buffer, DWORD size, DWORD* done) override;
  bool Flush() override;
  int InheritableFd() const override { return fd_; }

  int fd() const { return fd_; }
  bool canWrite() const { return canWrite_; }
  const std::filesystem::path& hostPath() const { return path_; }

 private:
  int fd_;
  std::filesystem::path path_;
  bool canRead_, canWrite_, deleteOnClose_;
};

// Device names (\\.\<name> and \\?\<device path>, but not \\?\<drive>:\...) are
// opened by the area that provides devices, which installs its opener; without
// one, or when it knows no such device, CreateFileW fails.
using DeviceOpener = HANDLE (*)(std::u16string_view name, DWORD access, DWORD share, DWORD flagsAndAttributes);
KORLA_EXPORT void SetDeviceOpener(DeviceOpener opener);

// Renames and deletions that MoveFileExW recorded with MOVEFILE_DELAY_UNTIL_REBOOT,
// in order: (source, target); an empty target means delete.
KORLA_EXPORT std::vector<std::pair<std::u16string, std::u16string>> PendingFileRenames();

// Whether a Windows file name matches a FindFirstFileW pattern (* and ? with
// the Windows rules, ignoring case).
KORLA_EXPORT bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);

}  // namespace korla::kernel

WINAPI_EXPORT HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                        DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
WINAPI_EXPORT HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                        DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
WINAPI_EXPORT DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
WINAPI_EXPORT BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
WINAPI_EXPORT DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);
WINAPI_EXPORT BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
WINAPI_EXPORT BOOL WINAPI SetEndOfFile(HANDLE file);
WINAPI_EXPORT BOOL WINAPI GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
WINAPI_EXPORT BOOL WINAPI SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
// The path of an open file or folder with every link on the way resolved,
// as "\\?\C:\..." (VOLUME_NAME_DOS, normalized or opened alike); other
// volume name kinds fail with ERROR_INVALID_PARAMETER.
#define FILE_NAME_NORMALIZED 0x0
#define FILE_NAME_OPENED 0x8
#define VOLUME_NAME_DOS 0x0
WINAPI_EXPORT DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags);

WINAPI_EXPORT DWORD WINAPI GetFileAttributesW(LPCWSTR name);
WINAPI_EXPORT BOOL WINAPI GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info);
WINAPI_EXPORT BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes);

WINAPI_EXPORT BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
WINAPI_EXPORT BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
WINAPI_EXPORT BOOL WINAPI RemoveDirectoryW(LPCWSTR path);
WINAPI_EXPORT BOOL WINAPI DeleteFileW(LPCWSTR name);

// Links inside the machine. A relative target is taken from the link's
// folder; a target outside the machine's drives is refused
// (ERROR_ACCESS_DENIED), as is a link that leads out when it is used. Making
// links takes an elevated administrator (else ERROR_PRIVILEGE_NOT_HELD).
// Attributes and finds show a link as FILE_ATTRIBUTE_REPARSE_POINT (with
// FILE_ATTRIBUTE_DIRECTORY when it leads to a folder); DeleteFileW (a file's
// link) and RemoveDirectoryW (a folder's) remove the link only.
#define SYMBOLIC_LINK_FLAG_DIRECTORY 0x1
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
WINAPI_EXPORT BOOLEAN WINAPI CreateSymbolicLinkW(LPCWSTR link, LPCWSTR target, DWORD flags);
WINAPI_EXPORT BOOL WINAPI DeleteFileA(LPCSTR name);
WINAPI_EXPORT BOOL WINAPI CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists);
// Progress routines are not called; a cancel flag set before the call cancels it.
WINAPI_EXPORT BOOL WINAPI CopyFileExW(LPCWSTR source, LPCWSTR target, LPPROGRESS_ROUTINE progress, LPVOID data,
                                      LPBOOL cancel, DWORD flags);
WINAPI_EXPORT BOOL WINAPI MoveFileW(LPCWSTR source, LPCWSTR target);
WINAPI_EXPORT BOOL WINAPI MoveFileExW(LPCWSTR source, LPCWSTR target, DWORD flags);

WINAPI_EXPORT HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
WINAPI_EXPORT BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
WINAPI_EXPORT BOOL WINAPI FindClose(HANDLE find);

WINAPI_EXPORT DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer);
WINAPI_EXPORT DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer);
WINAPI_EXPORT UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
WINAPI_EXPORT UINT WINAPI GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
WINAPI_EXPORT DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* filePart);
WINAPI_EXPORT DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
WINAPI_EXPORT BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path);
WINAPI_EXPORT UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size);
WINAPI_EXPORT UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);
// Names are kept as given: the machine has no short (8.3) names.
WINAPI_EXPORT DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size);
WINAPI_EXPORT DWORD WINAPI GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size);
WINAPI_EXPORT BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                              PULARGE_INTEGER totalFree);
