#include "platform/kernel/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/kernel/bounded_file.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;

namespace korla::machine {
namespace {

constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kMaxPath = 32767;

std::atomic<std::uint64_t> g_generation{1};
std::mutex g_mutex;
std::optional<Facts> g_facts;
// A child starts in the folder its parent gave it (KORLA_CURRENT_DIRECTORY).
std::u16string InitialCurrentDirectory() {
  const char* dir = std::getenv("KORLA_CURRENT_DIRECTORY");
  return dir && *dir ? text::Utf8ToUtf16(dir) : u"C:\\";
}
std::u16string g_currentDir = InitialCurrentDirectory();

std::string Trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r");
  const auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

long long ParseNumber(const std::string& v, long long fallback) {
  long long out = 0;
  const bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
  const char* first = v.data() + (hex ? 2 : 0);
  const auto [ptr, ec] = std::from_chars(first, v.data() + v.size(), out, hex ? 16 : 10);
  return ec == std::errc() && ptr == v.data() + v.size() ? out : fallback;
}

// How far a test may speed the clock up or slow it down: within these the
// clock's conversions between machine and host time stay in range.
constexpr double kMinTimeScale = 1e-6;
constexpr double kMaxTimeScale = 1e6;

// machine.ini is a few hundred bytes; a larger file is not the machine's and leaves the defaults.
constexpr std::size_t kMaxFactsBytes = 64 * 1024;

Facts ReadFacts(const fs::path& file) {
  Facts f;
  std::istringstream in(kernel::ReadBoundedFile(file, kMaxFactsBytes).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "major_version") f.majorVersion = static_cast<DWORD>(ParseNumber(value, f.majorVersion));
    else if (key == "minor_version") f.minorVersion = static_cast<DWORD>(ParseNumber(value, f.minorVersion));
    else if (key == "build_number") f.buildNumber = static_cast<DWORD>(ParseNumber(value, f.buildNumber));
    else if (key == "product_type") f.productType = static_cast<BYTE>(ParseNumber(value, f.productType));
    else if (key == "service_pack_major") f.servicePackMajor = static_cast<WORD>(ParseNumber(value, f.servicePackMajor));
    else if (key == "extended_version_info") f.extendedVersionInfo = ParseNumber(value, f.extendedVersionInfo) != 0;
    else if (key == "server_r2") f.serverR2 = ParseNumber(value, f.serverR2) != 0;
    else if (key == "x64") f.is64Bit = ParseNumber(value, f.is64Bit) != 0;
    else if (key == "user_name") f.userName = text::Utf8ToUtf16(value);
    else if (key == "administrator") f.administrator = ParseNumber(value, f.administrator) != 0;
    else if (key == "elevated") f.elevated = ParseNumber(value, f.elevated) != 0;
    else if (key == "user_language") f.userLanguage = static_cast<LANGID>(ParseNumber(value, f.userLanguage));
    else if (key == "system_language") f.systemLanguage = static_cast<LANGID>(ParseNumber(value, f.systemLanguage));
    else if (key == "ui_language") f.uiLanguage = static_cast<LANGID>(ParseNumber(value, f.uiLanguage));
    else if (key == "country_code") f.countryCode = static_cast<int>(ParseNumber(value, f.countryCode));
    else if (key == "ansi_code_page") f.ansiCodePage = static_cast<UINT>(ParseNumber(value, f.ansiCodePage));
    else if (key == "oem_code_page") f.oemCodePage = static_cast<UINT>(ParseNumber(value, f.oemCodePage));
    else if (key == "disk_free_bytes") f.diskFreeBytes = static_cast<ULONGLONG>(ParseNumber(value, 0));
    else if (key == "disk_query_fails") f.diskQueryFails = ParseNumber(value, 0) != 0;
    else if (key == "time_scale") {
      char* end = nullptr;
      const double d = std::strtod(value.c_str(), &end);
      if (end && *end == 0 && d >= kMinTimeScale && d <= kMaxTimeScale) f.timeScale = d;
    }
  }
  return f;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsInvalidNameChar(char16_t c) {
  return c < 32 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' || c == u':';
}

void SetError(DWORD* error, DWORD value) {
  if (error) *error = value;
}

// Splits "C:\a\b" into drive letter and components.
struct WindowsPath {
  char16_t drive = u'C';
  std::vector<std::u16string> parts;
};

std::optional<WindowsPath> Resolve(std::u16string_view path, DWORD* error) {
  if (path.empty()) {
    SetError(error, ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  if (path.size() > kMaxPath) {
    SetError(error, ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  if (path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\")) path.remove_prefix(4);
  else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    SetError(error, ERROR_BAD_NETPATH);  // UNC shares are not part of a machine
    return std::nullopt;
  }

  WindowsPath out;
  std::u16string_view rest = path;
  const std::u16string cwd = CurrentDirectory();
  auto startFromCwd = [&] {
    auto base = Resolve(cwd, nullptr);
    if (base) out = *base;
  };
  if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == u':') {
    out.drive = text::ToUpper(rest[0]);
    rest.remove_prefix(2);
    if (rest.empty() || !IsSeparator(rest[0])) {
      // "C:name" is relative to the current directory when it is on that drive.
      if (cwd.size() >= 2 && text::ToUpper(cwd[0]) == out.drive) startFromCwd();
    }
  } else if (IsSeparator(rest[0])) {
    out.drive = cwd.empty() ? u'C' : text::ToUpper(cwd[0]);
  } else {
    startFromCwd();
  }

  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string part(rest.substr(pos, end - pos));
    pos = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (out.parts.empty()) {
        SetError(error, ERROR_BAD_PATHNAME);  // would leave the drive
        return std::nullopt;
      }
      out.parts.pop_back();
      continue;
    }
    // Windows drops trailing dots and spaces of a name.
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    if (part.empty()) continue;
    for (char16_t c : part) {
      if (IsInvalidNameChar(c)) {
        SetError(error, ERROR_INVALID_NAME);
        return std::nullopt;
      }
    }
    if (part.size() > kMaxComponent) {
      SetError(error, ERROR_FILENAME_EXCED_RANGE);
      return std::nullopt;
    }
    out.parts.push_back(std::move(part));
  }
  return out;
}

std::u16string Join(const WindowsPath& p) {
  std::u16string s;
  s += p.drive;
  s += u":";
  for (const auto& part : p.parts) {
    s += u"\\";
    s += part;
  }
  if (p.parts.empty()) s += u"\\";
  return s;
}

// The entry of dir whose name equals name ignoring case, if any.
std::optional<std::string> FindNoCase(const fs::path& dir, const std::u16string& name) {
  const auto entries = ListInDrives(dir);
  if (!entries) return std::nullopt;
  for (const DriveEntry& entry : *entries)
    if (text::EqualsNoCase(text::Utf8ToUtf16(entry.name), name)) return entry.name;
  return std::nullopt;
}

}  // namespace

fs::path Root() {
  if (const char* env = std::getenv("KORLA_MACHINE"); env && *env) return fs::absolute(env);
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "korla" / "machine";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/tmp") / ".local" / "share" / "korla" / "machine";
}

Facts GetFacts() {
  std::lock_guard lock(g_mutex);
  if (!g_facts) g_facts = ReadFacts(Root() / "machine.ini");
  return *g_facts;
}

fs::path RuntimeDir() { return Root() / "run"; }
fs::path DebugLogPath() { return Root() / "debug.log"; }

void WriteFacts(const fs::path& root, const Facts& f) {
  std::ofstream out(root / "machine.ini", std::ios::trunc);
  out << "# The facts of this simulated Windows computer.\n"
      << "major_version = " << f.majorVersion << "\n"
      << "minor_version = " << f.minorVersion << "\n"
      << "build_number = " << f.buildNumber << "\n"
      << "product_type = " << int(f.productType) << "\n"
      << "service_pack_major = " << f.servicePackMajor << "\n"
      << "extended_version_info = " << int(f.extendedVersionInfo) << "\n"
      << "server_r2 = " << int(f.serverR2) << "\n"
      << "x64 = " << int(f.is64Bit) << "\n"
      << "user_name = " << text::Utf16ToUtf8(f.userName) << "\n"
      << "administrator = " << int(f.administrator) << "\n"
      << "elevated = " << int(f.elevated) << "\n"
      << std::hex << std::showbase << "user_language = " << f.userLanguage << "\n"
      << "system_language = " << f.systemLanguage << "\n"
      << "ui_language = " << f.uiLanguage << "\n"
      << std::dec << std::noshowbase << "country_code = " << f.countryCode << "\n"
      << "ansi_code_page = " << f.ansiCodePage << "\n"
      << "oem_code_page = " << f.oemCodePage << "\n"
      << "time_scale = " << f.timeScale << "\n";
  if (f.diskFreeBytes) out << "disk_free_bytes = " << *f.diskFreeBytes << "\n";
  if (f.diskQueryFails) out << "disk_query_fails = 1\n";
  if (!out) throw std::runtime_error("cannot write the machine's facts in " + root.string());
}

void Create(const fs::path& root, const Facts& facts) {
  // The runtime folder holds the sockets and locks through which the
  // machine's processes reach each other: only its owner may enter it.
  fs::create_directories(root / "run");
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  WriteFacts(root, facts);
  const fs::path c = root / "drives" / "c";
  const std::string user = text::Utf16ToUtf8(facts.userName);
  const fs::path profile = c / "Users" / user;
  for (const fs::path& dir : {
           c / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3",
           c / "Windows" / "System32" / "spool" / "PRINTERS",
           c / "Windows" / "System32" / "spool" / "prtprocs" / "x64",
           c / "Windows" / "INF",
           c / "Windows" / "Fonts",
           c / "Windows" / "Temp",
           c / "Program Files",
           c / "Program Files (x86)",
           c / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs",
           c / "Users" / "Public" / "Documents",
           c / "Users" / "Public" / "Desktop",
           profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs",
           profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Templates",
           profile / "AppData" / "Local" / "Temp",
           profile / "Desktop",
           profile / "Documents",
       })
    fs::create_directories(dir);
}

void Reload() {
  std::lock_guard lock(g_mutex);
  g_facts.reset();
  g_currentDir = InitialCurrentDirectory();
  g_generation.fetch_add(1);
}

std::uint64_t Generation() { return g_generation.load(); }

std::u16string CurrentDirectory() {
  std::lock_guard lock(g_mutex);
  return g_currentDir;
}

bool SetCurrentDirectory(std::u16string_view windowsPath, DWORD* error) {
  auto full = FullWindowsPath(windowsPath, error);
  if (!full) return false;
  auto host = MapPath(*full, error);
  if (!host) return false;
  struct stat st;
  if (StatInDrives(*host, &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetError(error, ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::lock_guard lock(g_mutex);
  g_currentDir = *full;
  return true;
}

std::optional<std::u16string> FullWindowsPath(std::u16string_view windowsPath, DWORD* error) {
  auto resolved = Resolve(windowsPath, error);
  if (!resolved) return std::nullopt;
  return Join(*resolved);
}

bool LeadsInsideDrives(const fs::path& hostPath) {
  struct stat st;
  // A path that leads nowhere (yet), but stays inside on its way there, is
  // inside: only a link out, or too many links, lead out.
  return StatInDrives(hostPath, &st) == 0 || (errno != EACCES && errno != ELOOP);
}

std::optional<fs::path> MapPath(std::u16string_view windowsPath, DWORD* error, FinalLink finalLink) {
  auto resolved = Resolve(windowsPath, error);
  if (!resolved) return std::nullopt;
  fs::path host = Root() / "drives" / std::string(1, static_cast<char>(text::ToLower(resolved->drive)));
  struct stat st;
  if (StatInDrives(host, &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetError(error, ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  auto leadsOut = [&] {
    SetError(error, ERROR_ACCESS_DENIED);
    return std::nullopt;
  };
  bool exists = true;
  for (std::size_t i = 0; i < resolved->parts.size(); ++i) {
    const auto& part = resolved->parts[i];
    const std::string name = text::Utf16ToUtf8(part);
    if (!exists) {
      host /= name;
      continue;
    }
    if (LstatInDrives(host / name, &st) == 0) {
      host /= name;
    } else if (errno == EACCES || errno == ELOOP) {
      return leadsOut();
    } else if (auto match = FindNoCase(host, part); match && LstatInDrives(host / *match, &st) == 0) {
      host /= *match;
    } else {
      exists = false;
      host /= name;
      continue;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    const bool last = i + 1 == resolved->parts.size();
    if (last && finalLink == FinalLink::kKeep) break;
    // Where the link leads is found by the host kernel beneath the drives,
    // as every later call on the path finds it.
    struct stat target;
    if (StatInDrives(host, &target) != 0) {
      if (errno == EACCES || errno == ELOOP) return leadsOut();
      exists = false;  // a link to a place not made yet, inside the drives
      continue;
    }
    // A folder on the way is entered where its link leads, so the rest of
    // the path is looked up there.
    if (!last) {
      auto real = RealPathInDrives(host);
      if (!real) return leadsOut();
      host = std::move(*real);
    }
  }
  return host;
}

std::optional<std::u16string> WindowsPathOf(const fs::path& hostPath) {
  auto rel = PathInDrives(hostPath);
  if (!rel) return std::nullopt;
  auto it = rel->begin();
  const std::string letter = it->string();
  if (letter.size() != 1 || !IsDriveLetter(static_cast<char16_t>(letter[0]))) return std::nullopt;
  std::u16string out;
  out += text::ToUpper(static_cast<char16_t>(letter[0]));
  out += u":";
  bool any = false;
  for (++it; it != rel->end(); ++it) {
    if (it->empty() || *it == ".") continue;
    out += u"\\";
    out += text::Utf8ToUtf16(it->string());
    any = true;
  }
  if (!any) out += u"\\";
  return out;
}

std::u16string UserProfileDir() { return u"C:\\Users\\" + GetFacts().userName; }
std::u16string UserTempDir() { return UserProfileDir() + u"\\AppData\\Local\\Temp"; }

void AppendDebugLog(std::string_view utf8Line) {
  std::string line(utf8Line);
  if (line.empty() || line.back() != '\n') line += '\n';
  const int fd = ::open(DebugLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
  }
  if (std::getenv("KORLA_DEBUG")) std::cerr << line;
}

}  // namespace korla::machine
