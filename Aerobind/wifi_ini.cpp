/*
 * Reads wifi.ini from the program's folder. ReadSmallFile loads at most kMaxWifiIniBytes,
 * TextLines splits those bytes into lines, and SpaceTokens splits each line at spaces.
 * ParseWifiIni keeps each two-token line as an entry, converted from the ANSI code page.
 * CaptionOfWifiIni instead takes the first four-token line. ReadWifiIni appends parsed entries to
 * a caller's list, and LoadWizardCaption falls back to the default caption when the folder, the
 * file or a four-token line is missing.
 */
#include "Aerobind/wifi_ini.h"

#include <algorithm>

namespace aerobind {

std::vector<WifiIniEntry>& WifiIniEntries() {
  static std::vector<WifiIniEntry> entries;
  return entries;
}

std::vector<std::string> TextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // A carriage return is dropped only before a line feed, so "a\r\nb\r" gives "a" and "b\r".
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    // A final piece without a line feed ends the loop; after a trailing line feed the view is
    // empty, so "a\n" yields one line, not two.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> SpaceTokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    // For the last token, find returns npos; the min clamps the end to the line's length.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    tokens.push_back(line.substr(at, end - at));
    at = end;
  }
  return tokens;
}

namespace {

std::u16string FromAnsi(std::string_view text) {
  if (text.empty()) return {};
  // The first call only measures the UTF-16 length; a result of 0 or less leaves the string empty.
  const int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(std::max(chars, 0)), u'\0');
  if (chars > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), chars);
  return wide;
}

}  // namespace

std::vector<WifiIniEntry> ParseWifiIni(std::string_view bytes) {
  std::vector<WifiIniEntry> entries;
  for (const std::string& line : TextLines(bytes)) {
    const auto tokens = SpaceTokens(line);
    if (tokens.size() == 2) entries.push_back({FromAnsi(tokens[0]), FromAnsi(tokens[1])});
  }
  return entries;
}

std::optional<std::string> ReadSmallFile(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes(kMaxWifiIniBytes, '\0');
  DWORD got = 0;
  const BOOL read = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  if (!read) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

void ReadWifiIni(std::vector<WifiIniEntry>& list, LPCWSTR path) {
  const auto bytes = ReadSmallFile(path);
  if (!bytes) return;
  for (WifiIniEntry& entry : ParseWifiIni(*bytes)) list.push_back(std::move(entry));
}

std::optional<std::u16string> CaptionOfWifiIni(std::string_view bytes) {
  constexpr std::size_t kSkipped = 8;
  for (const std::string& line : TextLines(bytes))
    if (SpaceTokens(line).size() == 4) return FromAnsi(std::string_view(line).substr(std::min(line.size(), kSkipped)));
  return std::nullopt;
}

std::u16string LoadWizardCaption() {
  const std::u16string folder = ProgramFolder();
  if (folder.find(u'\\') == std::u16string::npos) return kDefaultWizardCaption;
  const auto bytes = ReadSmallFile((folder + u"wifi.ini").c_str());
  const auto caption = bytes ? CaptionOfWifiIni(*bytes) : std::nullopt;
  return caption ? *caption : kDefaultWizardCaption;
}

std::u16string ProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // The min keeps the view inside the buffer even when the returned length is not below MAX_PATH.
  const std::u16string_view text(path, std::min<DWORD>(length, MAX_PATH));
  const std::size_t slash = text.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, slash + 1));
}

}  // namespace aerobind
