#include "platform/user/message_filter.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "platform/kernel/bounded_file.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process_table.h"

namespace korla::user {
namespace {

namespace fs = std::filesystem;

// A process's filter: the process's start time (so that a later process with
// the same id reads none), then one message number a line.
fs::path FilterFile(DWORD processId) { return machine::RuntimeDir() / "user" / "message-filter" / std::to_string(processId); }

// Window messages are 16-bit numbers: a filter holds no more, and its file
// no more than their lines of up to ten digits after the start time's.
constexpr std::size_t kMaxMessages = 0x10000;
constexpr std::size_t kMaxFilterBytes = 32 + kMaxMessages * 11;

std::mutex filterLock;
std::set<UINT>& OwnFilter() {
  static std::set<UINT> messages;
  return messages;
}

// Writes a new file and renames it over the old one, so a reader never sees half of one.
void Publish(const std::set<UINT>& messages) {
  const DWORD self = static_cast<DWORD>(::getpid());
  const auto start = kernel::process_table::StartTime(self);
  if (!start) return;
  const fs::path file = FilterFile(self);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << *start << '\n';
    for (UINT message : messages) out << message << '\n';
  }
  fs::rename(temp, file, ec);
}

}  // namespace

std::vector<UINT> MessagesLetThrough(DWORD processId) {
  std::istringstream in(kernel::ReadBoundedFile(FilterFile(processId), kMaxFilterBytes).value_or(""));
  std::uint64_t start = 0;
  if (!(in >> start) || kernel::process_table::StartTime(processId) != start) return {};
  std::vector<UINT> messages;
  for (UINT message = 0; messages.size() < kMaxMessages && in >> message;) messages.push_back(message);
  return messages;
}

}  // namespace korla::user

BOOL WINAPI ChangeWindowMessageFilter(UINT message, DWORD flag) {
  if (flag != MSGFLT_ADD && flag != MSGFLT_REMOVE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(korla::user::filterLock);
  auto& messages = korla::user::OwnFilter();
  if (flag == MSGFLT_ADD) messages.insert(message);
  else messages.erase(message);
  korla::user::Publish(messages);
  return TRUE;
}
