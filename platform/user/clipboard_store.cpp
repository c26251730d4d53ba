/*
 * Keeps the machine's clipboard as one file in the runtime folder's "user" folder: a 64-bit
 * sequence, then each format's number, 64-bit size and bytes. Readers hold the lock file shared
 * and parse with ReadLocked. Each change holds it exclusively, reads, edits, and writes through
 * WriteLocked, which raises the sequence and renames a fresh file over the old one. A separate
 * "clipboard.open" file, held with flock, marks the process that has the clipboard open.
 */
#include "platform/user/clipboard_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/bounded_file.h"
#include "platform/kernel/locked_file.h"
#include "platform/kernel/machine.h"

namespace korla::user {
namespace {

namespace fs = std::filesystem;

// Made on every call with errors ignored; a folder that cannot be made shows up later as a failed
// read, write or rename.
fs::path Folder() {
  fs::path folder = machine::RuntimeDir() / "user";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

// The contents' lock file, shared for reading, exclusive for changing.
fs::path ContentsLockFile() { return Folder() / "clipboard.lock"; }

// The contents file: the sequence, then each format's number, size and bytes.
template <typename T>
void Append(std::vector<char>& out, T value) {
  // The value's own bytes go in, so the file keeps the host's byte order and type sizes, and Take
  // reads them back the same way.
  const auto* bytes = reinterpret_cast<const char*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

template <typename T>
bool Take(const std::string& in, std::size_t& at, T& value) {
  // `at` is only advanced after such a check, so it never passes in.size() and the subtraction
  // cannot wrap.
  if (in.size() - at < sizeof value) return false;
  std::memcpy(&value, in.data() + at, sizeof value);
  at += sizeof value;
  return true;
}

// What the machine's clipboard holds at most: its bytes in all, and formats
// (numbers are 16-bit, so no more than one of each).
constexpr std::size_t kMaxClipboardBytes = 256 * 1024 * 1024;
constexpr std::size_t kMaxFormats = 0x10000;

ClipboardContents ReadLocked() {
  // When ReadBoundedFile gives nothing, the empty string makes the contents sequence 0 with no
  // formats.
  const std::string in = kernel::ReadBoundedFile(Folder() / "clipboard", kMaxClipboardBytes).value_or("");
  ClipboardContents contents;
  std::size_t at = 0;
  if (!Take(in, at, contents.sequence)) return contents;
  UINT format = 0;
  std::uint64_t size = 0;
  // Reading stops at the first short header or at a size larger than the bytes left, keeping the
  // formats before it: a record of size 100 with 40 bytes left ends the read there.
  while (contents.formats.size() < kMaxFormats && Take(in, at, format) && Take(in, at, size) && size <= in.size() - at) {
    auto begin = in.begin() + static_cast<std::ptrdiff_t>(at);
    contents.formats.emplace_back(format, std::vector<BYTE>(begin, begin + static_cast<std::ptrdiff_t>(size)));
    at += size;
  }
  return contents;
}

// Nothing when the contents would not fit the clipboard's bounds.
std::optional<std::uint64_t> WriteLocked(ClipboardContents contents) {
  // Raised on every write, so a change always yields a new sequence, even when the bytes are the
  // same.
  ++contents.sequence;
  std::vector<char> out;
  Append(out, contents.sequence);
  for (const auto& [format, data] : contents.formats) {
    Append(out, format);
    Append(out, static_cast<std::uint64_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // Checked after each format, so contents that are too large fail before any file is touched.
    if (out.size() > kMaxClipboardBytes) return std::nullopt;
  }
  fs::path path = Folder() / "clipboard", fresh = Folder() / "clipboard.new";
  {
    std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // A failed write leaves the old clipboard file as it was.
    if (!file.flush()) return std::nullopt;
  }
  std::error_code error;
  // The rename puts the whole new file in place at once, so a read sees either the old contents or
  // the new.
  fs::rename(fresh, path, error);
  if (error) return std::nullopt;
  return contents.sequence;
}

}  // namespace

// Gives the first entry of the format, valid only while `formats` is unchanged.
const std::vector<BYTE>* ClipboardContents::Find(UINT format) const {
  auto at = std::find_if(formats.begin(), formats.end(), [format](const auto& entry) { return entry.first == format; });
  return at == formats.end() ? nullptr : &at->second;
}

ClipboardContents ReadClipboard() {
  kernel::LockedFile lock(ContentsLockFile(), kernel::LockedFile::Access::kRead);
  return ReadLocked();
}

std::optional<std::uint64_t> EmptyStoredClipboard() {
  kernel::LockedFile lock(ContentsLockFile(), kernel::LockedFile::Access::kChange);
  if (!lock.ok()) return std::nullopt;
  ClipboardContents contents = ReadLocked();
  // The sequence is kept, so WriteLocked's increment makes the emptied contents newer than the
  // old.
  contents.formats.clear();
  return WriteLocked(std::move(contents));
}

std::optional<ClipboardChange> StoreClipboardFormat(UINT format, std::vector<BYTE> data) {
  kernel::LockedFile lock(ContentsLockFile(), kernel::LockedFile::Access::kChange);
  if (!lock.ok()) return std::nullopt;
  ClipboardContents contents = ReadLocked();
  std::uint64_t before = contents.sequence;
  // A format already there keeps its place; a new one goes last.
  auto at = std::find_if(contents.formats.begin(), contents.formats.end(), [format](const auto& entry) { return entry.first == format; });
  if (at != contents.formats.end())
    at->second = std::move(data);
  else
    contents.formats.emplace_back(format, std::move(data));
  auto after = WriteLocked(std::move(contents));
  if (!after) return std::nullopt;
  return ClipboardChange{before, *after};
}

int TryTakeClipboardOpenLock() {
  // O_CLOEXEC keeps a started program from inheriting, and so holding, the lock. A failed open
  // already returns -1, and LOCK_NB makes a held lock fail at once rather than wait.
  int fd = ::open((Folder() / "clipboard.open").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace korla::user
