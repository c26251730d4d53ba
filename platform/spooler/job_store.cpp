#include "platform/spooler/job_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "platform/gdi/devmode.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/locked_file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::spooler {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kSpoolDir = u"C:\\Windows\\System32\\spool\\PRINTERS";

fs::path SpoolDir() {
  const auto dir = machine::MapPath(kSpoolDir);
  if (dir) machine::CreateFoldersInDrives(*dir);
  return dir.value_or(fs::path());
}

std::string FileStem(DWORD id) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "%05u", static_cast<unsigned>(id));
  return stem;
}

fs::path RecordPath(DWORD id) { return SpoolDir() / (FileStem(id) + ".SHD"); }

std::string Hex(const std::vector<BYTE>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (BYTE b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// A stored DEVMODEW: its hex digits, holding dmSize and dmDriverExtra bytes
// at most, and as many as those two say; empty when it is anything else.
std::vector<BYTE> StoredDevmode(std::string_view text) {
  constexpr std::size_t kMost = 2 * 0xFFFF;
  constexpr std::size_t kLeast = offsetof(DEVMODEW, dmFields);
  if (text.size() % 2 != 0 || text.size() / 2 > kMost || text.size() / 2 < kLeast) return {};
  std::vector<BYTE> out;
  out.reserve(text.size() / 2);
  auto value = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = value(text[i]), low = value(text[i + 1]);
    if (high < 0 || low < 0) return {};
    out.push_back(static_cast<BYTE>(high << 4 | low));
  }
  WORD size, extra;
  std::memcpy(&size, out.data() + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, out.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  if (size < kLeast || std::size_t{size} + extra != out.size()) return {};
  return out;
}

// Texts are written one per line; line breaks inside a text become spaces.
std::string Line(std::u16string_view s) {
  std::string u = text::Utf16ToUtf8(s);
  std::replace(u.begin(), u.end(), '\n', ' ');
  return u;
}

std::string Serialize(const JobRecord& j) {
  std::ostringstream o;
  o << "printer=" << Line(j.printer) << "\ndocument=" << Line(j.document) << "\ndatatype=" << Line(j.datatype)
    << "\noutput=" << Line(j.outputFile) << "\nuser=" << Line(j.user) << "\ndriver=" << Line(j.driver)
    << "\nprocessor=" << Line(j.printProcessor) << "\nstatustext=" << Line(j.statusText) << "\nstatus=" << j.status
    << "\npriority=" << j.priority << "\npages=" << j.pages << "\nsubmitted=" << j.submitted << "\nretry=" << j.retryAt
    << "\ndevmode=" << Hex(j.devmode) << "\n";
  return o.str();
}

}  // namespace

std::optional<JobRecord> ParseJobRecord(DWORD id, std::string_view record) {
  JobRecord j;
  j.id = id;
  bool any = false;
  while (!record.empty()) {
    const auto end = record.find('\n');
    const std::string_view line = record.substr(0, end);
    record.remove_prefix(end == std::string_view::npos ? record.size() : end + 1);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    const std::u16string text16 = text::Utf8ToUtf16(value);
    auto number = [&value] { return std::strtoull(std::string(value).c_str(), nullptr, 10); };
    any = true;
    if (key == "printer") j.printer = text16;
    else if (key == "document") j.document = text16;
    else if (key == "datatype") j.datatype = text16;
    else if (key == "output") j.outputFile = text16;
    else if (key == "user") j.user = text16;
    else if (key == "driver") j.driver = text16;
    else if (key == "processor") j.printProcessor = text16;
    else if (key == "statustext") j.statusText = text16;
    else if (key == "status") j.status = static_cast<DWORD>(number());
    else if (key == "priority") j.priority = static_cast<DWORD>(number());
    else if (key == "pages") j.pages = static_cast<DWORD>(number());
    else if (key == "submitted") j.submitted = number();
    else if (key == "retry") j.retryAt = number();
    else if (key == "devmode") j.devmode = StoredDevmode(value);
  }
  if (!any) return std::nullopt;
  return j;
}

namespace {

std::vector<DWORD> JobIds() {
  std::vector<DWORD> ids;
  for (const auto& entry : machine::ListInDrives(SpoolDir()).value_or(std::vector<machine::DriveEntry>())) {
    const std::string& name = entry.name;
    if (name.size() != 9 || name.substr(5) != ".SHD") continue;
    const DWORD id = static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10));
    if (id) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

ULONGLONG NowFileTime() {
  using namespace std::chrono;
  constexpr ULONGLONG kEpochDifference = 116444736000000000ull;
  return static_cast<ULONGLONG>(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100) +
         kEpochDifference;
}

bool SaveRecord(const JobRecord& job) {
  const fs::path target = RecordPath(job.id);
  fs::path temp = target;
  temp += ".tmp" + std::to_string(::getpid());
  if (!machine::WriteFileInDrives(temp, Serialize(job))) return false;
  return machine::RenameInDrives(temp, target) == 0;
}

}  // namespace

fs::path SpoolFilePath(DWORD id) { return SpoolDir() / (FileStem(id) + ".SPL"); }

bool CreateJob(JobRecord& job) {
  const auto ids = JobIds();
  DWORD id = ids.empty() ? 1 : ids.back() + 1;
  for (;; ++id) {
    if (id > 99999) id = 1;
    const int fd = machine::OpenInDrives(RecordPath(id), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno != EEXIST) return false;
  }
  job.id = id;
  job.submitted = NowFileTime();
  if (machine::WriteFileInDrives(SpoolFilePath(id), {})) {
    const kernel::LockedFile lock(SpoolFilePath(id), kernel::LockedFile::Access::kChangeExisting);
    if (lock.ok() && SaveRecord(job)) return true;
  }
  DeleteJob(id);
  return false;
}

std::optional<JobRecord> ChangeJob(DWORD id, const std::function<void(JobRecord&)>& change) {
  const kernel::LockedFile lock(SpoolFilePath(id), kernel::LockedFile::Access::kChangeExisting);
  if (!lock.ok()) return std::nullopt;
  auto job = LoadJob(id);  // gone when it was deleted while this waited for the lock
  if (!job) return std::nullopt;
  change(*job);
  job->id = id;
  if (!SaveRecord(*job)) return std::nullopt;
  return job;
}

std::optional<JobRecord> LoadJob(DWORD id) {
  const auto bytes = machine::ReadFileInDrives(RecordPath(id));
  if (!bytes) return std::nullopt;
  return ParseJobRecord(id, *bytes);
}

bool JobExists(DWORD id) {
  struct stat st;
  return machine::LstatInDrives(RecordPath(id), &st) == 0;
}

std::vector<JobRecord> Jobs(std::u16string_view printer) {
  std::vector<JobRecord> jobs;
  for (DWORD id : JobIds()) {
    auto job = LoadJob(id);
    if (job && (printer.empty() || text::EqualsNoCase(job->printer, printer))) jobs.push_back(std::move(*job));
  }
  return jobs;
}

void DeleteJob(DWORD id) {
  const kernel::LockedFile lock(SpoolFilePath(id), kernel::LockedFile::Access::kChangeExisting);
  machine::UnlinkInDrives(RecordPath(id));
  machine::UnlinkInDrives(SpoolFilePath(id));
}

}  // namespace korla::spooler
