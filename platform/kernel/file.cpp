// Open files: CreateFileW and what works on a file handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/narrow.h"
#include "platform/kernel/share_modes.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;
using namespace korla::kernel;
using namespace korla::kernel::files;

namespace korla::kernel {

File::File(int fd, fs::path path, bool canRead, bool canWrite, bool deleteOnClose)
    : fd_(fd), path_(std::move(path)), canRead_(canRead), canWrite_(canWrite), deleteOnClose_(deleteOnClose) {}

File::~File() {
  ::close(fd_);
  if (deleteOnClose_) machine::UnlinkInDrives(path_);
}

bool File::Read(void* buffer, DWORD size, DWORD* done) {
  *done = 0;
  if (!canRead_) return Fail(ERROR_ACCESS_DENIED);
  while (*done < size) {
    const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + *done, size - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno == EISDIR ? ERROR_INVALID_FUNCTION : ErrorFromErrno(errno));
    if (n == 0) break;  // end of file: success with fewer bytes
    *done += static_cast<DWORD>(n);
  }
  return true;
}

bool File::Write(const void* buffer, DWORD size, DWORD* done) {
  *done = 0;
  if (!canWrite_) return Fail(ERROR_ACCESS_DENIED);
  while (*done < size) {
    const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + *done, size - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(ErrorFromErrno(errno));
    *done += static_cast<DWORD>(n);
  }
  return true;
}

bool File::Flush() {
  if (::fsync(fd_) == 0 || errno == EINVAL) return true;
  return Fail(ErrorFromErrno(errno));
}

}  // namespace korla::kernel

namespace {

bool Wants(DWORD access, DWORD rights) { return (access & (rights | GENERIC_ALL)) != 0; }

HANDLE Invalid(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

HANDLE OpenFolder(const fs::path& host, DWORD disposition, bool inheritable) {
  if (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS) return Invalid(ERROR_ACCESS_DENIED);
  const int fd = korla::machine::OpenInDrives(host, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return Invalid(ErrorFromErrno(errno));
  HANDLE h = InsertHandle(std::make_shared<File>(fd, host, false, false, false), inheritable);
  SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

std::shared_ptr<File> OpenFile(HANDLE handle) { return Lookup<File>(handle); }

std::atomic<DeviceOpener> deviceOpener{nullptr};

bool IsDeviceName(std::u16string_view name) {
  if (name.size() < 5 || name[0] != u'\\' || name[1] != u'\\' || (name[2] != u'.' && name[2] != u'?') || name[3] != u'\\')
    return false;
  return !(name.size() >= 6 && name[5] == u':');  // \\?\C:\... is a file path
}

}  // namespace

namespace korla::kernel {
void SetDeviceOpener(DeviceOpener opener) { deviceOpener = opener; }
}  // namespace korla::kernel

WINAPI_EXPORT HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                        DWORD flagsAndAttributes, HANDLE) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return Invalid(ERROR_INVALID_PARAMETER);
  if (IsDeviceName(korla::text::View(name))) {
    const DeviceOpener opener = deviceOpener;
    return opener ? opener(korla::text::View(name), access, share, flagsAndAttributes) : Invalid(ERROR_FILE_NOT_FOUND);
  }
  auto host = Map(name);
  if (!host) return INVALID_HANDLE_VALUE;
  const bool inheritable = security && security->bInheritHandle;
  const bool read = Wants(access, GENERIC_READ | FILE_READ_DATA);
  const bool write = Wants(access, GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA);
  const bool appendOnly = (access & FILE_APPEND_DATA) && !Wants(access, GENERIC_WRITE | FILE_WRITE_DATA);
  const bool deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  if (disposition == TRUNCATE_EXISTING && !write) return Invalid(ERROR_INVALID_PARAMETER);

  struct stat st;
  const bool exists = korla::machine::StatInDrives(*host, &st) == 0;
  if (exists) {
    if (disposition == CREATE_NEW) return Invalid(ERROR_FILE_EXISTS);
    if (S_ISDIR(st.st_mode)) {
      if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) return Invalid(ERROR_ACCESS_DENIED);
      return OpenFolder(*host, disposition, inheritable);
    }
    if (IsReadOnly(st) && (write || truncates || deleteOnClose)) return Invalid(ERROR_ACCESS_DENIED);
  } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
    return Invalid(MissingError(*host));
  }

  // Opens that write also read, so that they can carry their share-mode marks;
  // the handle itself keeps to the access asked for. Truncation waits until
  // the share modes allow it.
  int flags = O_CLOEXEC | ((write || truncates) ? O_RDWR : O_RDONLY);
  if (appendOnly) flags |= O_APPEND;
  if (disposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) flags |= O_CREAT;
  const bool readOnlyAttribute = flagsAndAttributes & FILE_ATTRIBUTE_READONLY;
  const mode_t mode = readOnlyAttribute ? 0444 : 0666;
  int fd = korla::machine::OpenInDrives(*host, flags, mode);
  if (fd < 0 && errno == EACCES && (flags & O_RDWR)) fd = korla::machine::OpenInDrives(*host, (flags & ~O_RDWR) | O_WRONLY, mode);
  if (fd < 0) {
    if (errno == EEXIST) return Invalid(ERROR_FILE_EXISTS);
    FailFromErrno(*host);
    return INVALID_HANDLE_VALUE;
  }
  const ShareRequest request{read, write || truncates, (access & DELETE) != 0 || deleteOnClose, share};
  if (!ClaimShare(fd, request)) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  if (truncates && exists && ::ftruncate(fd, 0) != 0) {
    const DWORD error = ErrorFromErrno(errno);
    ::close(fd);
    return Invalid(error);
  }
  // A file created anew takes the read-only attribute asked for (the creating handle may still write).
  if (truncates || !exists) {
    struct stat now;
    if (::fstat(fd, &now) == 0) ::fchmod(fd, readOnlyAttribute ? (now.st_mode & ~0222) : (now.st_mode | S_IWUSR));
  }
  HANDLE h = InsertHandle(std::make_shared<File>(fd, *host, read, write, deleteOnClose), inheritable);
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

WINAPI_EXPORT HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                        DWORD flagsAndAttributes, HANDLE templateFile) {
  if (!name) return Invalid(ERROR_PATH_NOT_FOUND);
  return CreateFileW(Widen(name).c_str(), access, share, security, disposition, flagsAndAttributes, templateFile);
}

namespace {

bool Seek(HANDLE handle, LONGLONG distance, DWORD method, LONGLONG* position) {
  auto file = OpenFile(handle);
  if (!file) return false;
  if (method > FILE_END) return Fail(ERROR_INVALID_PARAMETER);
  const int whence = method == FILE_BEGIN ? SEEK_SET : (method == FILE_CURRENT ? SEEK_CUR : SEEK_END);
  const off_t result = ::lseek(file->fd(), distance, whence);
  if (result < 0) return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
  *position = result;
  return true;
}

bool Size(HANDLE handle, LONGLONG* size) {
  auto file = OpenFile(handle);
  if (!file) return false;
  struct stat st;
  if (::fstat(file->fd(), &st) != 0) return Fail(ErrorFromErrno(errno));
  *size = st.st_size;
  return true;
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  const LONGLONG offset =
      distanceHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) | static_cast<DWORD>(distance))
                   : distance;
  LONGLONG position = 0;
  if (!Seek(file, offset, method, &position)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  SetLastError(NO_ERROR);  // callers tell a low part of 0xFFFFFFFF from failure by the last error
  return static_cast<DWORD>(position);
}

WINAPI_EXPORT BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
  LONGLONG position = 0;
  if (!Seek(file, distance.QuadPart, method, &position)) return FALSE;
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

WINAPI_EXPORT DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LONGLONG size = 0;
  if (!Size(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size);
}

WINAPI_EXPORT BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  LONGLONG value = 0;
  if (!size || !Size(file, &value)) return FALSE;
  size->QuadPart = value;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetEndOfFile(HANDLE handle) {
  auto file = OpenFile(handle);
  if (!file) return FALSE;
  if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
  const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->fd(), position) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto file = OpenFile(handle);
  if (!file) return FALSE;
  struct stat st;
  if (::fstat(file->fd(), &st) != 0) return Fail(ErrorFromErrno(errno));
  if (creation) *creation = CreationTime(st);
  if (lastAccess) *lastAccess = ToFileTime(st.st_atim);
  if (lastWrite) *lastWrite = ToFileTime(st.st_mtim);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto file = OpenFile(handle);
  if (!file) return FALSE;
  // A NULL time, or one of all ones, leaves that time alone. The creation time cannot be set on the host.
  auto pick = [](const FILETIME* t) {
    if (!t || (t->dwLowDateTime == 0xFFFFFFFFu && t->dwHighDateTime == 0xFFFFFFFFu)) return timespec{0, UTIME_OMIT};
    return FromFileTime(*t);
  };
  const timespec times[2] = {pick(lastAccess), pick(lastWrite)};
  if (::futimens(file->fd(), times) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

WINAPI_EXPORT DWORD WINAPI GetFinalPathNameByHandleW(HANDLE handle, LPWSTR path, DWORD size, DWORD flags) {
  if (flags & ~FILE_NAME_OPENED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto file = OpenFile(handle);
  if (!file) return 0;
  // The kernel keeps where the open file is now, every link resolved.
  std::error_code ec;
  const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(file->fd()), ec);
  const auto windowsPath = ec ? std::nullopt : korla::machine::WindowsPathOf(now);
  if (!windowsPath) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return CopyOut(u"\\\\?\\" + *windowsPath, path, size);
}
