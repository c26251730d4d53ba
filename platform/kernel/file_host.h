// What the file functions share inside the kernel library: paths, errors,
// attributes and times of host files.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/types.h"

namespace korla::kernel::files {

// The host file of a Windows path; on refusal the last error is the one MapPath reports.
std::optional<std::filesystem::path> Map(LPCWSTR path, machine::FinalLink finalLink = machine::FinalLink::kFollow);
// ERROR_FILE_NOT_FOUND when the folder of a missing file exists, else ERROR_PATH_NOT_FOUND.
DWORD MissingError(const std::filesystem::path& host);
// Sets the last error from errno (a missing file as MissingError) and returns false.
bool FailFromErrno(const std::filesystem::path& host);

inline bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// The read-only attribute is the owner-write bit (see files.h).
inline bool IsReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }
bool IsReadOnlyFile(const std::filesystem::path& host);
DWORD AttributesOf(const struct stat& st);
// The attributes of a link (its lstat): a reparse point, a folder too when it
// leads to a folder inside the machine.
DWORD LinkAttributes(const std::filesystem::path& link);
// A link that leads to a folder inside the machine.
bool IsFolderLink(const std::filesystem::path& link);

FILETIME ToFileTime(const struct timespec& t);
// The host keeps no settable creation time; the last status change stands for it.
inline FILETIME CreationTime(const struct stat& st) { return ToFileTime(st.st_ctim); }
struct timespec FromFileTime(const FILETIME& t);

// Copies a text out with the zero, returning its length; when it does not fit,
// returns the size needed with the zero and writes nothing.
DWORD CopyOut(std::u16string_view text, LPWSTR buffer, DWORD size);
DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size);

}  // namespace korla::kernel::files
