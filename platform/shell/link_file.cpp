// The text form of a shell link file.
#include <charconv>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/text.h"
#include "platform/shell/shell_link.h"

namespace korla::shell {

namespace {

constexpr std::string_view kHeader = "KORLA-LINK 1";
constexpr std::size_t kMaxBytes = 64 * 1024;

std::string Escape(std::u16string_view value) {
  std::string out;
  for (const char c : text::Utf16ToUtf8(value)) {
    if (c == '%') out += "%25";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::optional<std::u16string> Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    const std::string_view code = value.substr(i + 1, 2);
    if (code == "25") out += '%';
    else if (code == "0D") out += '\r';
    else if (code == "0A") out += '\n';
    else return std::nullopt;
    i += 2;
  }
  return text::Utf8ToUtf16(out);
}

}  // namespace

std::string FormatLinkFile(const LinkFile& link) {
  return std::string(kHeader) + "\nTarget=" + Escape(link.target) + "\nArguments=" + Escape(link.arguments) +
         "\nDescription=" + Escape(link.description) + "\nWorkingDirectory=" + Escape(link.workingDirectory) +
         "\nShowCommand=" + std::to_string(link.showCommand) + "\n";
}

std::optional<LinkFile> ParseLinkFile(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) return std::nullopt;
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with a line feed
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  constexpr std::string_view kKeys[] = {"Target=", "Arguments=", "Description=", "WorkingDirectory=", "ShowCommand="};
  if (lines.size() != 1 + std::size(kKeys) || lines[0] != kHeader) return std::nullopt;
  std::u16string values[4];
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (!lines[i + 1].starts_with(kKeys[i])) return std::nullopt;
    const std::string_view value = lines[i + 1].substr(kKeys[i].size());
    if (i < 4) {
      auto unescaped = Unescape(value);
      if (!unescaped) return std::nullopt;
      values[i] = std::move(*unescaped);
    } else {
      LinkFile link{values[0], values[1], values[2], values[3]};
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), link.showCommand);
      if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
      return link;
    }
  }
  return std::nullopt;
}

std::optional<LinkFile> ReadLinkFile(std::u16string_view windowsPath) {
  HANDLE file = CreateFileW(std::u16string(windowsPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes(kMaxBytes + 1, '\0');
  DWORD total = 0;
  DWORD read = 0;
  while (total < bytes.size() && ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &read, nullptr) && read > 0)
    total += read;
  CloseHandle(file);
  bytes.resize(total);
  return ParseLinkFile(bytes);
}

}  // namespace korla::shell
