// RegisterWindowMessageW: one number per name on the whole machine. The names
// are kept, one UTF-8 line each, in a file of the machine's runtime folder;
// the name on line n has the number 0xC000 + n.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/user/message.h"

namespace korla::user {
namespace {

constexpr UINT kFirst = 0xC000;
constexpr UINT kLast = 0xFFFF;

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, offset)) > 0; offset += n) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  std::u16string_view wanted = korla::text::View(name);
  if (wanted.empty() || wanted.size() > 255 || wanted.find(u'\n') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto dir = korla::machine::RuntimeDir() / "user";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  int fd = ::open((dir / "registered-messages").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  ::flock(fd, LOCK_EX);
  std::string text = ReadAll(fd);
  UINT number = kFirst;
  std::size_t start = 0;
  UINT found = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (korla::text::EqualsNoCase(korla::text::Utf8ToUtf16(std::string_view(text).substr(start, end - start)), wanted)) {
      found = number;
      break;
    }
    ++number;
    start = end + 1;
  }
  if (!found && number <= kLast) {
    std::string line = korla::text::Utf16ToUtf8(wanted) + "\n";
    if (::pwrite(fd, line.data(), line.size(), static_cast<off_t>(text.size())) == static_cast<ssize_t>(line.size()))
      found = number;
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  if (!found) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return found;
}
