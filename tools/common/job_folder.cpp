/*
 * Numbers job files in a folder and stores each one without replacing another. A writer takes
 * NextNumber, opens the part file with CreatePart, fills it with Write, and then calls Keep to
 * rename the part to a job name. The rename refuses to overwrite, so Keep moves on to later
 * numbers while a name is taken. The only state is the folder, prefix and suffix, which are fixed
 * at construction.
 */
#include "tools/common/job_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

#include "platform/kernel/descriptor_io.h"

namespace fs = std::filesystem;

namespace korla::tools {

JobFolder::JobFolder(fs::path folder, std::string prefix, std::string suffix)
    : folder_(std::move(folder)), prefix_(std::move(prefix)), suffix_(std::move(suffix)) {}

std::uint64_t JobFolder::NextNumber() const {
  std::uint64_t highest = 0;
  std::error_code ec;
  // An error opening or stepping through the folder ends the scan, so a folder that cannot be read
  // yields 1.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix_)) continue;
    const char* digits = name.data() + prefix_.size();
    const char* last = name.data() + name.size();
    std::uint64_t number = 0;
    // For example, with prefix "job", "job12.pdf" parses 12 and stops at '.', so it counts;
    // "job12" (stop == last) and "jobx.pdf" (parse error) are skipped.
    const auto [stop, error] = std::from_chars(digits, last, number);
    // Only <prefix><N>.… names are jobs; the largest number has none after it.
    if (error != std::errc() || stop == last || *stop != '.' || number == std::numeric_limits<std::uint64_t>::max()) continue;
    highest = std::max(highest, number);
  }
  return highest + 1;
}

fs::path JobFolder::JobPath(std::uint64_t number) const { return folder_ / (prefix_ + std::to_string(number) + suffix_); }

fs::path JobFolder::PartPath(std::uint64_t number) const { return folder_ / (prefix_ + std::to_string(number) + ".part"); }

int JobFolder::CreatePart(std::uint64_t number) const {
  // O_EXCL makes a second writer racing for the same number fail instead of sharing the file.
  return ::open(PartPath(number).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

bool JobFolder::Write(int part, std::string_view bytes) {
  return kernel::WriteAll(part, bytes);
}

std::optional<std::uint64_t> JobFolder::Keep(std::uint64_t number, std::error_code& error) const {
  const fs::path part = PartPath(number);
  // The uint64 maximum itself is never tried as a job number.
  for (std::uint64_t taken = number; taken != std::numeric_limits<std::uint64_t>::max(); ++taken) {
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, JobPath(taken).c_str(), RENAME_NOREPLACE) == 0) {
      error.clear();
      return taken;
    }
    // Any failure other than a taken name, such as a missing part file, ends the search; errno is
    // then turned into the returned error.
    if (errno != EEXIST) break;
  }
  error = std::error_code(errno, std::generic_category());
  return std::nullopt;
}

}  // namespace korla::tools
