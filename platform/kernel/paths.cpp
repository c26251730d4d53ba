// Path queries: full paths, the current folder, the fixed folders, temporary
// file names and free disk space.
#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/clock.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/narrow.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;
using namespace korla::kernel;
using namespace korla::kernel::files;
namespace machine = korla::machine;

namespace {

bool EndsWithSeparator(std::u16string_view s) { return !s.empty() && (s.back() == u'\\' || s.back() == u'/'); }

std::u16string TempPath() { return machine::UserTempDir() + u"\\"; }

}  // namespace

WINAPI_EXPORT DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) { return CopyOut(TempPath(), buffer, size); }

WINAPI_EXPORT DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) { return CopyOut(Narrow(TempPath()), buffer, size); }

WINAPI_EXPORT UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!path || !tempFileName) return Fail(ERROR_INVALID_PARAMETER);
  if (korla::text::Length(path) > MAX_PATH - 14) return Fail(ERROR_BUFFER_OVERFLOW);
  std::u16string base(korla::text::View(path));
  if (!EndsWithSeparator(base)) base += u'\\';
  base += korla::text::View(prefix).substr(0, 3);
  auto nameFor = [&](UINT number) { return base + korla::text::Format(u"%.4X.tmp", number); };

  if (unique != 0) {  // only forms the name, from the low 16 bits
    CopyOut(nameFor(unique & 0xFFFF), tempFileName, MAX_PATH);
    return unique;
  }

  auto folder = Map(path);
  if (!folder) return 0;
  struct stat st;
  if (machine::StatInDrives(*folder, &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // Numbers start at a point that differs between processes and go up until
  // a file can be created anew.
  const UINT start = (GetTickCount() ^ (static_cast<UINT>(::getpid()) * 0x9E37u)) & 0xFFFF;
  for (UINT i = 0; i < 0xFFFF; ++i) {
    const UINT number = (start + i) % 0xFFFF + 1;
    const std::u16string name = nameFor(number);
    auto host = Map(name.c_str());
    if (!host) return 0;
    const int fd = machine::OpenInDrives(*host, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      ::close(fd);
      CopyOut(name, tempFileName, MAX_PATH);
      return number;
    }
    if (errno != EEXIST) return FailFromErrno(*host);
  }
  return Fail(ERROR_FILE_EXISTS);
}

WINAPI_EXPORT UINT WINAPI GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!path || !tempFileName) return Fail(ERROR_INVALID_PARAMETER);
  WCHAR wide[MAX_PATH];
  const UINT number = GetTempFileNameW(Widen(path).c_str(), Widen(prefix).c_str(), unique, wide);
  if (number == 0) return 0;
  const std::string name = Narrow(wide);
  if (CopyOut(name, tempFileName, MAX_PATH) > name.size()) return Fail(ERROR_BUFFER_OVERFLOW);
  return number;
}

WINAPI_EXPORT DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (filePart) *filePart = nullptr;
  if (!name || !*name) return Fail(ERROR_INVALID_NAME);
  DWORD error = ERROR_INVALID_NAME;
  auto full = machine::FullWindowsPath(korla::text::View(name), &error);
  if (!full) return Fail(error);
  if (EndsWithSeparator(korla::text::View(name)) && !EndsWithSeparator(*full)) *full += u'\\';
  const DWORD n = CopyOut(*full, buffer, size);
  if (n == full->size() && filePart && !EndsWithSeparator(*full)) *filePart = buffer + full->find_last_of(u'\\') + 1;
  return n;
}

WINAPI_EXPORT DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) { return CopyOut(machine::CurrentDirectory(), buffer, size); }

WINAPI_EXPORT BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  DWORD error = ERROR_PATH_NOT_FOUND;
  return machine::SetCurrentDirectory(korla::text::View(path), &error) ? TRUE : Fail(error);
}

WINAPI_EXPORT UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return CopyOut(machine::kWindowsDir, buffer, size); }
WINAPI_EXPORT UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) { return CopyOut(machine::kSystemDir, buffer, size); }

namespace {

DWORD SamePathIfExists(LPCWSTR in, LPWSTR out, DWORD size) {
  auto host = Map(in);
  struct stat st;
  if (!host) return 0;
  if (machine::StatInDrives(*host, &st) != 0) return FailFromErrno(*host);
  return CopyOut(korla::text::View(in), out, size);
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size) {
  return SamePathIfExists(shortPath, longPath, size);
}

WINAPI_EXPORT DWORD WINAPI GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
  return SamePathIfExists(longPath, shortPath, size);
}

WINAPI_EXPORT BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                              PULARGE_INTEGER totalFree) {
  const std::u16string folder = directory ? std::u16string(korla::text::View(directory)) : machine::CurrentDirectory();
  auto host = Map(folder.c_str());
  if (!host) return FALSE;
  const machine::Facts facts = machine::GetFacts();
  if (facts.diskQueryFails) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  struct statvfs vfs;
  if (machine::StatvfsInDrives(*host, &vfs) != 0) return FailFromErrno(*host);
  if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
  if (total) total->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
  if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
  if (facts.diskFreeBytes) {
    if (freeToCaller) freeToCaller->QuadPart = *facts.diskFreeBytes;
    if (totalFree) totalFree->QuadPart = *facts.diskFreeBytes;
    if (total) total->QuadPart = std::max<ULONGLONG>(total->QuadPart, *facts.diskFreeBytes);
  }
  return TRUE;
}
