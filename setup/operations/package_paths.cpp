/*
 * Builds the folders and file paths setup works with from Windows API calls and the loaded setup
 * configuration. The module, system and Windows folders are read into fixed buffers and come back
 * empty when the answer does not fit; the spooler folders are asked at level 1 for the local
 * environment. Configured texts are read into zeroed buffers, so a missing element gives "". The
 * configured folder chain is either checked and joined whole (JoinedFolderChain) or appended level
 * by level under the system folder (UninstallerFolder).
 */
#include "setup/operations/package_paths.h"

#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/setup_config.h"

namespace setup {

namespace {

// The longest joined chain accepted; a longer one is refused rather than cut.
constexpr std::size_t kChainCapacity = 511;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsPlainPart(std::u16string_view part) {
  if (part.find_first_not_of(u". ") == std::u16string_view::npos) return false;
  return part.find_first_of(u":*?\"<>|") == std::u16string_view::npos;
}

std::u16string FolderOf(UINT (*get)(LPWSTR, UINT)) {
  WCHAR folder[MAX_PATH] = {};
  const UINT length = get(folder, MAX_PATH);
  // The getters return the size they need, MAX_PATH or more, when the folder does not fit, so such
  // a length gives empty text instead of a partial folder.
  return length > 0 && length < MAX_PATH ? std::u16string(folder, length) : std::u16string();
}

std::u16string SpoolerFolder(BOOL (*get)(LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD)) {
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  return get(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed) ? folder : u"";
}

}  // namespace

std::u16string ProgramFolder() {
  WCHAR path[kPathCapacity] = {};
  const DWORD length = GetModuleFileNameW(GetModuleHandleW(nullptr), path, kPathCapacity);
  // A length equal to the capacity means the module path was cut.
  if (length == 0 || length >= kPathCapacity) return {};
  const std::u16string_view module(path, length);
  const std::size_t slash = module.rfind(u'\\');
  return slash == std::u16string_view::npos ? std::u16string() : std::u16string(module.substr(0, slash + 1));
}

std::u16string SystemFolder() { return FolderOf(GetSystemDirectoryW); }
std::u16string WindowsFolder() { return FolderOf(GetWindowsDirectoryW); }
std::u16string DriverDirectory() { return SpoolerFolder(GetPrinterDriverDirectoryW); }
std::u16string PrintProcessorDirectory() { return SpoolerFolder(GetPrintProcessorDirectoryW); }

std::u16string ConfigText(LPCWSTR xpath) {
  WCHAR text[kPathCapacity] = {};
  GetConfigText(xpath, text);
  return text;
}

std::u16string ConfigTextById(LPCWSTR xpath, std::u16string_view key) {
  WCHAR text[kPathCapacity] = {};
  GetConfigTextById(xpath, std::u16string(key).c_str(), text);
  return text;
}

std::u16string ReplaceSystembit(std::u16string text) {
  constexpr std::u16string_view kMarker = u"%Systembit%";
  // The search resumes three characters past the replacement, just behind the inserted "x64":
  // "a%Systembit%b%Systembit%" becomes "ax64bx64".
  for (std::size_t at = text.find(kMarker); at != std::u16string::npos; at = text.find(kMarker, at + 3)) text.replace(at, kMarker.size(), u"x64");
  return text;
}

std::vector<std::u16string> FolderChain() {
  ConfigList list;
  GetConfigList(paths::kFolderDir, "", list);
  std::vector<std::u16string> chain;
  for (const ConfigEntry& entry : list) chain.emplace_back(entry.szText);
  return chain;
}

bool IsDescendantText(std::u16string_view text) {
  if (text.empty() || !IsSeparator(text.front())) return false;
  bool anyPart = false;
  std::size_t start = 0;
  // Parts are split at either separator, and empty parts from doubled or trailing separators are
  // skipped: "\Prod\\Bin\" yields "Prod" and "Bin" and passes, "\" has no part at all, and "\..\x"
  // fails at "..".
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::u16string_view part = text.substr(start, end - start);
    if (!part.empty()) {
      if (!IsPlainPart(part)) return false;
      anyPart = true;
    }
    start = end + 1;
  }
  return anyPart;
}

std::u16string JoinedFolderChain() {
  std::u16string chain;
  for (const std::u16string& text : FolderChain()) {
    if (!IsDescendantText(text)) return u"";
    chain += text;
  }
  // A cut chain would name another folder.
  return chain.size() <= kChainCapacity ? chain : u"";
}

std::u16string JoinLevel(std::u16string_view folder, std::u16string_view level) {
  std::u16string joined(folder);
  // Only the level's leading backslash is checked, so "C:\Windows\System32" joined with "Prod" or
  // with "\Prod" both give "C:\Windows\System32\Prod".
  if (!level.starts_with(u'\\')) joined += u'\\';
  return joined += level;
}

std::u16string UninstallerFolder() {
  std::u16string folder = SystemFolder();
  for (const std::u16string& level : FolderChain()) folder = JoinLevel(folder, level);
  return JoinLevel(folder, ConfigText(paths::kUninstallerName));
}

std::optional<std::u16string> FoundFileName(std::u16string_view path) {
  if (!Fits(path)) return std::nullopt;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(std::u16string(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  return std::u16string(found.cFileName);
}

std::u16string_view FileNamePart(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace setup
