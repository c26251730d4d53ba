#include "platform/kernel/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::kernel {
namespace {

namespace fs = std::filesystem;

// A file name for an object name: names are case-sensitive and may hold any
// character but a backslash.
std::string FileStem(std::u16string_view name) {
  const std::string utf8 = text::Utf16ToUtf8(name);
  std::string out;
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  if (out.size() > 200) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the whole name
    for (unsigned char c : utf8) hash = (hash ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    out = out.substr(0, 180) + tail;
  }
  return out;
}

int OpenLockFile(const fs::path& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }

DWORD ReadOwner(int fd) {
  DWORD pid = 0;
  if (::pread(fd, &pid, sizeof pid, 0) != sizeof pid) return 0;
  return pid;
}

void WriteOwner(int fd, DWORD pid) { [[maybe_unused]] auto n = ::pwrite(fd, &pid, sizeof pid, 0); }

}  // namespace

std::optional<std::u16string> ObjectName(std::u16string_view name, DWORD* error) {
  for (std::u16string_view prefix : {u"Global\\", u"Local\\"}) {
    if (name.starts_with(prefix)) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  if (name.size() > MAX_PATH) {
    *error = ERROR_FILENAME_EXCED_RANGE;
    return std::nullopt;
  }
  if (name.find(u'\\') != std::u16string_view::npos) {
    *error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  return std::u16string(name);
}

std::optional<NamedLock> NamedLock::Join(std::u16string_view name, bool mustExist, bool* existed) {
  const fs::path dir = machine::RuntimeDir() / "objects";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // One process at a time looks at and joins a name.
  const int guard = OpenLockFile(dir / ".lock");
  if (guard < 0 || ::flock(guard, LOCK_EX) != 0) {
    if (guard >= 0) ::close(guard);
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  const std::string stem = FileStem(name);
  const int ref = OpenLockFile(dir / (stem + ".ref"));
  const int own = OpenLockFile(dir / (stem + ".own"));
  std::optional<NamedLock> out;
  if (ref >= 0 && own >= 0) {
    *existed = ::flock(ref, LOCK_EX | LOCK_NB) != 0;
    if (!*existed) WriteOwner(own, 0);  // a new object: forget the owner of an old one
    if (*existed || !mustExist) {
      ::flock(ref, LOCK_SH);
      out.emplace(NamedLock(ref, own));
    } else {
      SetLastError(ERROR_FILE_NOT_FOUND);
    }
  } else {
    SetLastError(ERROR_ACCESS_DENIED);
  }
  if (!out) {
    if (ref >= 0) ::close(ref);
    if (own >= 0) ::close(own);
  }
  ::close(guard);
  return out;
}

NamedLock::NamedLock(NamedLock&& other) noexcept : ref_(other.ref_), own_(other.own_) { other.ref_ = other.own_ = -1; }

NamedLock::~NamedLock() {
  if (own_ >= 0) ::close(own_);
  if (ref_ >= 0) ::close(ref_);
}

bool NamedLock::TryOwn(bool* abandoned) {
  if (::flock(own_, LOCK_EX | LOCK_NB) != 0) return false;
  *abandoned = ReadOwner(own_) != 0;
  WriteOwner(own_, static_cast<DWORD>(::getpid()));
  return true;
}

void NamedLock::Disown() {
  WriteOwner(own_, 0);
  ::flock(own_, LOCK_UN);
}

}  // namespace korla::kernel
