#include "platform/kernel/process_table.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kernel/bounded_file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::kernel::process_table {
namespace {

namespace fs = std::filesystem;

fs::path Dir() { return machine::RuntimeDir() / "processes"; }
fs::path PathOf(DWORD pid) { return Dir() / std::to_string(pid); }

struct Stat {
  char state = 0;
  std::uint64_t startTime = 0;
};

std::optional<Stat> ReadStat(DWORD pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto close = line.rfind(')');  // the program name may hold blanks and parentheses
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  Stat stat;
  fields >> stat.state;
  std::string skip;
  for (int i = 4; i < 22; ++i) fields >> skip;  // fields 4 to 21
  fields >> stat.startTime;
  if (!fields) return std::nullopt;
  return stat;
}

// Values are kept on one line each: backslashes and line breaks are escaped.
std::string Escape(std::u16string_view value) {
  std::string out;
  for (char c : text::Utf16ToUtf8(value)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::u16string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      out += value[i];
    }
  }
  return text::Utf8ToUtf16(out);
}

// A record holds a program's path and its command line, each at most 32767
// characters, escaped UTF-8 (up to six bytes a character): a larger file is
// no record.
constexpr std::size_t kMaxRecordBytes = 512 * 1024;

// The lines of a record file, as "key=value" pairs; nothing when there is no record.
std::optional<std::vector<std::pair<std::string, std::string>>> ReadFields(const fs::path& file) {
  const auto bytes = ReadBoundedFile(file, kMaxRecordBytes);
  if (!bytes) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> fields;
  std::istringstream in(*bytes);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return fields;
}

std::optional<std::uint64_t> RecordedStart(const fs::path& file) {
  const auto fields = ReadFields(file);
  if (!fields || fields->empty() || fields->front().first != "start") return std::nullopt;
  return std::strtoull(fields->front().second.c_str(), nullptr, 10);
}

// Writes a record. A new record never replaces one of the same process: the
// parent and the child both write it, and the one written first may already
// hold the exit code.
void Store(const Record& r, bool onlyNew) {
  std::error_code ec;
  if (!fs::is_directory(machine::RuntimeDir(), ec)) return;
  fs::create_directories(Dir(), ec);
  const fs::path target = PathOf(r.pid);
  const fs::path temp = target.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    out << "start=" << r.startTime << "\n"
        << "image=" << Escape(r.image) << "\n"
        << "command_line=" << Escape(r.commandLine) << "\n";
    if (r.exitCode) out << "exit_code=" << *r.exitCode << "\n";
  }
  if (onlyNew && (::link(temp.c_str(), target.c_str()) == 0 || RecordedStart(target) == r.startTime)) {
    fs::remove(temp, ec);
    return;
  }
  fs::rename(temp, target, ec);  // also replaces the record of an earlier process with this id
}

}  // namespace

std::optional<std::uint64_t> StartTime(DWORD pid) {
  auto stat = ReadStat(pid);
  return stat ? std::optional(stat->startTime) : std::nullopt;
}

bool IsRunning(DWORD pid, std::uint64_t startTime) {
  auto stat = ReadStat(pid);
  return stat && stat->startTime == startTime && stat->state != 'Z' && stat->state != 'X';
}

void Write(DWORD pid, std::u16string_view image, std::u16string_view commandLine) {
  auto start = StartTime(pid);
  if (!start) return;
  Store(Record{pid, *start, std::u16string(image), std::u16string(commandLine), std::nullopt}, true);
}

std::optional<Record> Read(DWORD pid) {
  const auto fields = ReadFields(PathOf(pid));
  if (!fields) return std::nullopt;
  Record r;
  r.pid = pid;
  for (const auto& [key, value] : *fields) {
    if (key == "start") r.startTime = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "image") r.image = Unescape(value);
    else if (key == "command_line") r.commandLine = Unescape(value);
    else if (key == "exit_code") r.exitCode = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
  }
  return r;
}

std::optional<Record> Find(DWORD pid) {
  auto r = Read(pid);
  if (!r || !IsRunning(pid, r->startTime)) return std::nullopt;
  return r;
}

void SetExitCode(DWORD pid, DWORD exitCode) {
  auto r = Read(pid);
  if (!r || StartTime(pid) != r->startTime) return;
  r->exitCode = exitCode;
  Store(*r, false);
}

std::vector<DWORD> RunningIds() {
  std::vector<DWORD> ids;
  std::error_code ec;
  for (fs::directory_iterator it(Dir(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    DWORD pid = 0;
    const auto [last, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (name.empty() || error != std::errc() || last != name.data() + name.size()) continue;
    if (Find(pid)) ids.push_back(pid);
    else fs::remove(it->path(), ec);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace korla::kernel::process_table
