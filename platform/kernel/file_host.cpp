#include "platform/kernel/file_host.h"

#include <cerrno>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;

namespace korla::kernel::files {

std::optional<fs::path> Map(LPCWSTR path, machine::FinalLink finalLink) {
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  DWORD error = ERROR_PATH_NOT_FOUND;
  auto host = machine::MapPath(text::View(path), &error, finalLink);
  if (!host) SetLastError(error);
  return host;
}

DWORD MissingError(const fs::path& host) {
  struct stat st;
  return machine::StatInDrives(host.parent_path(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

bool FailFromErrno(const fs::path& host) {
  const int e = errno;
  return Fail(e == ENOENT ? MissingError(host) : ErrorFromErrno(e));
}

bool IsReadOnlyFile(const fs::path& host) {
  struct stat st;
  return machine::StatInDrives(host, &st) == 0 && IsReadOnly(st);
}

DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return IsReadOnly(st) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

bool IsFolderLink(const fs::path& link) {
  struct stat st;
  return machine::LstatInDrives(link, &st) == 0 && S_ISLNK(st.st_mode) && machine::StatInDrives(link, &st) == 0 &&
         S_ISDIR(st.st_mode);
}

DWORD LinkAttributes(const fs::path& link) {
  return FILE_ATTRIBUTE_REPARSE_POINT | (IsFolderLink(link) ? FILE_ATTRIBUTE_DIRECTORY : 0);
}

namespace {
constexpr long long kTicksPerSecond = 10'000'000;
constexpr long long kUnixEpochTicks = 116'444'736'000'000'000;  // 1970-01-01 in ticks since 1601
}  // namespace

FILETIME ToFileTime(const struct timespec& t) {
  const unsigned long long ticks = static_cast<unsigned long long>(t.tv_sec * kTicksPerSecond + t.tv_nsec / 100 + kUnixEpochTicks);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct timespec FromFileTime(const FILETIME& t) {
  const long long ticks = static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) - kUnixEpochTicks;
  long long sec = ticks / kTicksPerSecond, rem = ticks % kTicksPerSecond;
  if (rem < 0) --sec, rem += kTicksPerSecond;
  return timespec{static_cast<time_t>(sec), static_cast<long>(rem * 100)};
}

namespace {
template <class C>
DWORD CopyOutText(std::basic_string_view<C> text, C* buffer, DWORD size) {
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  std::char_traits<C>::copy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}
}  // namespace

DWORD CopyOut(std::u16string_view text, LPWSTR buffer, DWORD size) { return CopyOutText(text, buffer, size); }
DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size) { return CopyOutText(text, buffer, size); }

}  // namespace korla::kernel::files
