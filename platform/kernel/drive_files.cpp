#include "platform/kernel/drive_files.h"

#include "platform/kernel/descriptor_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/kernel/machine.h"

namespace fs = std::filesystem;

namespace korla::machine {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The kernel answers EAGAIN when a rename elsewhere raced the lookup; it is
// asked again a bounded number of times.
constexpr int kLookupTries = 64;

int OpenBeneath(int dir, const char* path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int tries = 0;; ++tries) {
    const long fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == EXDEV) errno = EACCES;  // the path leads out of the drives
    if ((errno != EAGAIN && errno != EINTR) || tries >= kLookupTries) return -1;
  }
}

fs::path DrivesFolder() { return (Root() / "drives").lexically_normal(); }

Fd OpenDrives() { return Fd(::open(DrivesFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)); }

}  // namespace

std::optional<fs::path> PathInDrives(const fs::path& host) {
  auto below = [](const fs::path& base, const fs::path& p) -> std::optional<fs::path> {
    const fs::path rel = p.lexically_relative(base);
    if (rel.empty() || rel == "." || *rel.begin() == "..") return std::nullopt;
    return rel;
  };
  const fs::path path = fs::absolute(host).lexically_normal();
  auto rel = below(DrivesFolder(), path);
  if (!rel) {  // a caller may have made the machine's own folder canonical
    std::error_code ec;
    const fs::path drives = fs::canonical(DrivesFolder(), ec);
    if (!ec) rel = below(drives, path);
  }
  if (!rel) errno = EACCES;
  return rel;
}

namespace {

Fd OpenInside(const fs::path& host, int flags, mode_t mode = 0) {
  const auto rel = PathInDrives(host);
  if (!rel) return Fd();
  const Fd drives = OpenDrives();
  if (!drives) return Fd();
  return Fd(OpenBeneath(drives.get(), rel->c_str(), flags, mode));
}

// The folder a path's last component lies in, and that component.
struct InFolder {
  Fd folder;
  std::string name;
};

std::optional<InFolder> Split(const fs::path& host) {
  const auto rel = PathInDrives(host);
  if (!rel) return std::nullopt;
  std::string name = rel->filename().string();
  if (name.empty() || name == "." || name == "..") {
    errno = EINVAL;
    return std::nullopt;
  }
  Fd drives = OpenDrives();
  if (!drives) return std::nullopt;
  const fs::path parent = rel->parent_path();
  if (parent.empty()) return InFolder{std::move(drives), std::move(name)};
  Fd folder(OpenBeneath(drives.get(), parent.c_str(), O_PATH | O_DIRECTORY, 0));
  if (!folder) return std::nullopt;
  return InFolder{std::move(folder), std::move(name)};
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Removes what a folder holds, each entry found by its name in that folder
// alone and never through a link.
bool RemoveEntries(int folder) {
  const int copy = ::dup(folder);
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return false;
  }
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.emplace_back(name, S_ISDIR(st.st_mode));
  }
  ::closedir(dir);
  bool ok = true;
  for (const auto& [name, isFolder] : entries) {
    if (isFolder) {
      const Fd inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      ok = inner && RemoveEntries(inner.get()) && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && ok;
    } else {
      ok = (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) && ok;
    }
  }
  return ok;
}

}  // namespace

int OpenInDrives(const fs::path& host, int flags, mode_t mode) { return OpenInside(host, flags, mode).release(); }

int StatInDrives(const fs::path& host, struct stat* st) {
  const Fd fd = OpenInside(host, O_PATH);
  return fd ? ::fstat(fd.get(), st) : -1;
}

int LstatInDrives(const fs::path& host, struct stat* st) {
  const Fd fd = OpenInside(host, O_PATH | O_NOFOLLOW);
  return fd ? ::fstat(fd.get(), st) : -1;
}

int StatvfsInDrives(const fs::path& host, struct statvfs* st) {
  const Fd fd = OpenInside(host, O_PATH);
  return fd ? ::fstatvfs(fd.get(), st) : -1;
}

int ChmodInDrives(const fs::path& host, mode_t mode) {
  // The descriptor's own entry in /proc names the file found, never another.
  const Fd fd = OpenInside(host, O_PATH);
  return fd ? ::chmod(ProcPath(fd.get()).c_str(), mode) : -1;
}

int MkdirInDrives(const fs::path& host, mode_t mode) {
  const auto at = Split(host);
  return at ? ::mkdirat(at->folder.get(), at->name.c_str(), mode) : -1;
}

int UnlinkInDrives(const fs::path& host) {
  const auto at = Split(host);
  return at ? ::unlinkat(at->folder.get(), at->name.c_str(), 0) : -1;
}

int RmdirInDrives(const fs::path& host) {
  const auto at = Split(host);
  return at ? ::unlinkat(at->folder.get(), at->name.c_str(), AT_REMOVEDIR) : -1;
}

int RenameInDrives(const fs::path& from, const fs::path& to, unsigned flags) {
  const auto source = Split(from);
  if (!source) return -1;
  const auto target = Split(to);
  if (!target) return -1;
  return ::renameat2(source->folder.get(), source->name.c_str(), target->folder.get(), target->name.c_str(), flags);
}

int SymlinkInDrives(const std::string& target, const fs::path& link) {
  const auto at = Split(link);
  return at ? ::symlinkat(target.c_str(), at->folder.get(), at->name.c_str()) : -1;
}

std::optional<fs::path> RealPathInDrives(const fs::path& host) {
  const Fd fd = OpenInside(host, O_PATH);
  if (!fd) return std::nullopt;
  std::error_code ec;
  fs::path real = fs::read_symlink(ProcPath(fd.get()), ec);
  if (ec) return std::nullopt;
  return real;
}

std::optional<std::vector<DriveEntry>> ListInDrives(const fs::path& folder) {
  Fd fd = OpenInside(folder, O_RDONLY | O_DIRECTORY);
  if (!fd) return std::nullopt;
  DIR* dir = ::fdopendir(fd.get());
  if (!dir) return std::nullopt;
  const int dirFd = fd.release();
  std::vector<DriveEntry> out;
  while (const dirent* entry = ::readdir(dir)) {
    DriveEntry e{entry->d_name, {}};
    if (e.name == "." || e.name == "..") continue;
    if (::fstatat(dirFd, entry->d_name, &e.st, AT_SYMLINK_NOFOLLOW) == 0) out.push_back(std::move(e));
  }
  ::closedir(dir);
  return out;
}

std::optional<std::string> ReadFileInDrives(const fs::path& host, std::size_t limit) {
  const Fd fd = OpenInside(host, O_RDONLY);
  if (!fd) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    if (static_cast<std::size_t>(n) > limit - bytes.size()) {
      errno = EFBIG;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteFileInDrives(const fs::path& host, std::string_view bytes) {
  const Fd fd = OpenInside(host, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  return fd && kernel::WriteAll(fd.get(), bytes);
}

bool CreateFoldersInDrives(const fs::path& host) {
  const auto rel = PathInDrives(host);
  if (!rel) return false;
  fs::path folder = DrivesFolder();
  for (const fs::path& part : *rel) {
    folder /= part;
    if (MkdirInDrives(folder, 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return StatInDrives(host, &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveTreeInDrives(const fs::path& host) {
  const auto at = Split(host);
  if (!at) return errno == ENOENT;
  struct stat st;
  if (::fstatat(at->folder.get(), at->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(at->folder.get(), at->name.c_str(), 0) == 0;
  const Fd inner(::openat(at->folder.get(), at->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return inner && RemoveEntries(inner.get()) && ::unlinkat(at->folder.get(), at->name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace korla::machine
