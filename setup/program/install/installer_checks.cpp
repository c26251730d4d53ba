// The installer's checks: environment, package and disk; the user guide and
// the licence.
#include "setup/program/install/installer_checks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/shell/shell_execute.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/inf_location.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/operations/system_operations.h"
#include "setup/program/install/main_manage.h"

namespace {

constexpr UINT IDS_NEED_ADMINISTRATOR = 172;
constexpr UINT IDS_NO_WINDOWS_98 = 168;
constexpr UINT IDS_DOES_NOT_EXIST = 201;
constexpr UINT IDS_DISK_SPACE = 181;
constexpr UINT IDS_NO_USER_GUIDE = 174;
constexpr UINT IDS_GUIDE_FAILED = 175;
// An English run on a user interface in this language opens the "Israel" guide entry instead.
constexpr LANGID kHebrew = 0x040D;
// IsDiskSpaceShort rounds free bytes down to whole multiples of this before comparing.
constexpr ULONGLONG kMiB = 1024 * 1024;
// Longest user-guide path kept; Cut drops anything beyond it.
constexpr std::size_t kPathLimit = 1023;

// Shortens to at most `limit` UTF-16 units by dropping the tail; shorter text comes back
// unchanged.
std::u16string Cut(std::u16string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Reads at most `limit` bytes from the file's start.
bool ReadPrefix(HANDLE file, std::vector<char>& bytes, ULONGLONG limit) {
  LARGE_INTEGER size{};
  // A failed size query reports failure, and ReadTextFile then decodes nothing.
  if (!GetFileSizeEx(file, &size)) return false;
  // Sized to the smaller of file size and limit: a 10-byte file with a limit of 40000 reads 10
  // bytes.
  bytes.resize(static_cast<std::size_t>(std::min<ULONGLONG>(static_cast<ULONGLONG>(size.QuadPart), limit)));
  DWORD read = 0;
  // An empty buffer skips ReadFile, so read stays 0; after one call the vector shrinks to the
  // bytes actually returned.
  if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return false;
  bytes.resize(read);
  return true;
}

}  // namespace

DWORD IsDiskSpaceShort(LPCWSTR folder, LPWSTR drive, std::size_t driveCapacity) {
  const std::u16string_view path = korla::text::View(folder);
  // An empty folder counts as short and leaves `drive` untouched.
  if (path.empty()) return 3;
  // Only a path whose second unit is a colon yields a drive; other paths give an empty drive.
  const std::u16string_view driveText = path.size() >= 2 && path[1] == u':' ? path.substr(0, 2) : std::u16string_view();
  // The drive text is copied before any query, so the caller has it whatever the answer.
  korla::text::CopyTruncated(driveText, drive, driveCapacity);
  const std::u16string root = std::u16string(driveText) + u"\\";
  ULARGE_INTEGER toCaller{}, total{}, totalFree{};
  // No drive or a failed GetDiskFreeSpaceExW, for example a drive the machine does not have,
  // answers 0 so setup goes on; the check uses totalFree, not the caller's quota.
  if (driveText.empty() || !GetDiskFreeSpaceExW(root.c_str(), &toCaller, &total, &totalFree)) return 0;
  // 200 MiB minus 1 byte rounds to 199 MiB and answers 3; 200 MiB plus 1048575 bytes rounds to 200
  // MiB and answers 0.
  return totalFree.QuadPart / kMiB * kMiB < kNeededDiskBytes ? 3 : 0;
}

std::u16string DecodeTextFile(std::string_view bytes, std::size_t characters) {
  std::u16string text;
  // Only an FF FE mark selects UTF-16LE; anything else, a UTF-8 mark included, goes through the
  // ANSI code page.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // Halving drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 characters.
    text.resize((bytes.size() - 2) / 2);
    std::memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(char16_t));
  } else if (!bytes.empty()) {
    // MultiByteToWideChar takes an int length, so the input is clamped to INT_MAX bytes.
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    // The first call measures and the second fills; a result of 0 leaves the text empty.
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text.data(), length);
  }
  // The limit applies after decoding, so the whole prefix is converted and then trimmed.
  return Cut(std::move(text), characters);
}

DWORD ReadTextFile(LPCWSTR path, LPWSTR text, std::size_t capacity) {
  // A zero capacity has no room for the terminator; it returns 2 like an unopenable file and
  // writes nothing.
  if (capacity == 0) return 2;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // On an open failure `text` keeps what it held.
  if (file == INVALID_HANDLE_VALUE) return 2;
  // One unit is kept for the terminator.
  const std::size_t characters = capacity - 1;
  // Enough bytes for every character that fits, in either form.
  std::vector<char> bytes;
  // The mark plus 2 bytes per character covers UTF-16 and an ANSI code page of up to two bytes per
  // character: 19999 characters read at most 40000 bytes. A failed read decodes as empty text yet
  // still returns 0.
  if (!ReadPrefix(file, bytes, 2 + 2 * static_cast<ULONGLONG>(characters))) bytes.clear();
  CloseHandle(file);
  korla::text::CopyTruncated(DecodeTextFile(std::string_view(bytes.data(), bytes.size()), characters), text, capacity);
  return 0;
}

// Returns 1 only for an administrator on an NT-platform Windows; each refusal shows its message
// and returns 0, and OnInitDialog then ends the frame.
int CDlg_MainManage::CheckEnvironment() {
  if (!IsUserAdmin()) {
    ShowStringMessage(IDS_NEED_ADMINISTRATOR, MB_OK);
    return 0;
  }
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // A failed GetVersionExW is treated as an unsupported system.
  if (GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) return 1;
  ShowStringMessage(IDS_NO_WINDOWS_98, MB_OK, false);
  return 0;
}

int CDlg_MainManage::CheckInstallPrerequisites() {
  // Shows the missing file's name followed by the "does not exist" text and ends the process with
  // code 1, so no later check runs.
  const auto missing = [this](const std::u16string& infValue) {
    WCHAR notThere[1024] = {};
    LoadStringText(IDS_DOES_NOT_EXIST, notThere);
    const std::u16string text = std::u16string(setup::FileNamePart(infValue)) + notThere;
    ShowMessage(text.c_str(), MB_ICONWARNING);
    ExitProcess(1);
  };
  const std::u16string printerInf = setup::ConfigTextById(setup::paths::kInfInPackage, u"PRINTER");
  if (!PrinterInfExists()) missing(printerInf);
  // The scanner INF is required only when the multifunction type is "1".
  if (!ScannerInfExists(m_szModel) && korla::text::View(g_szMultiFuncType) == std::u16string_view(u"1"))
    missing(setup::ConfigTextById(setup::paths::kScannerInf, korla::text::View(m_szModel)));
  // Reached only when both INF checks passed, so the disk check decides the result.
  return CheckDiskSpace();
}

// Checks the drive of the Windows directory; a shortage shows the drive followed by the loaded
// text, cut to 255 units, and returns 0.
int CDlg_MainManage::CheckDiskSpace() {
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  WCHAR drive[512] = {};
  // IsDiskSpaceShort also answers 0 on a failed query, so only a measured shortage or an empty
  // Windows path blocks the install.
  if (IsDiskSpaceShort(windows, drive) == 0) return 1;
  WCHAR limit[1024] = {};
  LoadStringText(IDS_DISK_SPACE, limit);
  const std::u16string text = Cut(std::u16string(drive) + limit, 255);
  ShowMessage(text.c_str(), MB_OK);
  return 0;
}

void CDlg_MainManage::OpenUserGuide() {
  const std::u16string_view language = m_szLanguage;
  const std::u16string key = language == std::u16string_view(u"English") && GetUserDefaultUILanguage() == kHebrew ? u"Israel" : std::u16string(language);
  const std::u16string guide = Cut(setup::ProgramFolder() + setup::ConfigTextById(setup::paths::kManual, key), kPathLimit);
  WIN32_FIND_DATAW found{};
  // FindFirstFileW checks that the guide exists; its search handle stays open until after
  // ShellExecuteW.
  HANDLE search = FindFirstFileW(guide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    ShowStringMessage(IDS_NO_USER_GUIDE, MB_ICONWARNING);
    return;
  }
  const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteW(m_hWnd, u"open", guide.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
  // ShellExecuteW returns more than 32 on success, so 32 or less means the guide could not be
  // opened.
  if (opened <= 32) ShowStringMessage(IDS_GUIDE_FAILED, MB_OK);
  FindClose(search);
}
