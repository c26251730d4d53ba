/*
 * Removes what the installer put on disk, as the loaded configuration names it.
 * RemoveUserProfileFolders walks the machine's ProfileList, reads each profile's ProfileImagePath,
 * and hands that profile's roaming folder and the configured folder chain to DeleteTreeBelow.
 * DeleteCopyGroupFiles, DeleteCopiedFiles and DeleteTwainFiles build each target from three parts:
 * the drive part of the Windows folder, a configured folder, and the file-name part of a
 * configured source. Each target is deleted through DeleteGuardedFile. ForEachCopiedFile is the
 * shared walk over COPYFILES groups, with one callback for each file and one for each group.
 */
#include "setup/operations/configured_file_removal.h"

#include <functional>
#include <vector>

#include "setup/operations/config_paths.h"
#include "setup/operations/config_texts.h"
#include "setup/operations/folder_removal.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"

namespace setup {

namespace {

constexpr const WCHAR* kProfileListKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr REGSAM kProfileRights = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
// 256 bytes is 128 WCHARs. The buffer has one more, zeroed, so a value that fills all 256 bytes
// without its terminator still ends in one.
constexpr DWORD kProfilePathBytes = 256;
// The cap, in characters, on an expanded profile folder, on a roaming folder plus chain, and on a
// TWAIN target.
constexpr std::size_t kShortPathChars = 511;

// The Windows directory's drive part: "C:" for C:\Windows.
std::u16string SystemDriveBase() {
  // "C:\Windows" has its last backslash at index 2, which gives "C:". With no backslash the base
  // is empty, and targets begin at the configured folder.
  const std::u16string windows = WindowsFolder();
  const std::size_t slash = windows.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : windows.substr(0, slash);
}

// Requires a drive letter, a colon and a backslash, so UNC profile paths such as "\\server\..."
// are refused.
bool IsLocalAbsolute(std::u16string_view path) {
  return path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
         path[1] == u':' && path[2] == u'\\';
}

// A profile's own folder, expanded; empty when it cannot be read, does not
// fit or is not a local path.
std::u16string ProfileFolder(HKEY list, const std::u16string& sid) {
  HKEY profile = nullptr;
  if (RegOpenKeyExW(list, sid.c_str(), 0, kProfileRights, &profile) != ERROR_SUCCESS) return {};
  WCHAR value[kProfilePathBytes / sizeof(WCHAR) + 1] = {};
  DWORD size = kProfilePathBytes;
  const LSTATUS read = RegQueryValueExW(profile, u"ProfileImagePath", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(profile);
  if (read != ERROR_SUCCESS) return {};
  WCHAR expanded[kShortPathChars + 1] = {};
  // The result counts the terminator. It exceeds 512 when the expansion did not fit, and 0 means
  // failure.
  const DWORD chars = ExpandEnvironmentStringsW(value, expanded, kShortPathChars + 1);
  if (chars == 0 || chars > kShortPathChars + 1 || !IsLocalAbsolute(expanded)) return {};
  return expanded;
}

// Each (group folder, source files) of a COPYFILES list, in document order.
void ForEachCopiedFile(PCWSTR copyStyle, PCWSTR groupKind, const std::function<void(const std::u16string&)>& file,
                       const std::function<void()>& groupDone) {
  ConfigList groups;
  // With copyStyle "/W7STYLE" and groupKind "/x64" the list read is
  // "SERTUP_INFO/COPYFILES/W7STYLE/x64", with each group's ID attribute kept in szAttr.
  SelectConfigList((std::u16string(paths::kCopyFiles) + copyStyle + groupKind).c_str(), "ID", groups);
  const std::u16string base = SystemDriveBase();
  for (const ConfigEntry& group : groups) {
    ConfigList sources;
    SelectConfigListByValue((std::u16string(paths::kCopyFiles) + u"/sourcefile").c_str(), group.szAttr, sources);
    for (const ConfigEntry& source : sources) {
      // Group text "\Windows\System32" and source "Driver\KVT30lm.dll" give
      // "C:\Windows\System32\KVT30lm.dll". Only the source's file name is kept.
      const std::u16string target = base + group.szText + u"\\" + std::u16string(FileNamePart(source.szText));
      if (Fits(target)) file(target);
    }
    // Runs after every group, even one with no sources or whose targets all fail Fits.
    groupDone();
  }
}

std::vector<std::u16string> Texts(LPCWSTR xpath) {
  ConfigList list;
  SelectConfigList(xpath, "", list);
  return TextsOf(list);
}

}  // namespace

void RemoveUserProfileFoldersFor(const std::u16string& appData) {
  // Only a chain that names a folder below the roaming folder is removed, so
  // no user loses more than the product's folder.
  const std::u16string chain = JoinedFolderChain();
  // Without a chain there is nothing to remove in any profile, and the profile list is not opened.
  if (chain.empty()) return;
  HKEY list = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileListKey, 0, kProfileRights, &list) != ERROR_SUCCESS) return;
  DWORD count = 0;
  if (RegQueryInfoKeyW(list, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) == ERROR_SUCCESS) {
    // "\Roaming" is 8 characters. A path ending in "...\AppData\Roaming" picks AppData\Roaming in
    // every profile; an empty path or an "Application Data" path picks the old layout.
    const bool newLayout = appData.size() >= 8 && appData.ends_with(u"\\Roaming");
    for (DWORD index = 0; index < count; ++index) {
      WCHAR name[260];
      DWORD chars = 260;
      // The subkey count is read once. An index that cannot be enumerated is skipped.
      if (RegEnumKeyExW(list, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
      const std::u16string sid = name;
      // These are the well-known LocalSystem, LocalService and NetworkService SIDs, whose profiles
      // are left alone.
      if (sid == u"S-1-5-18" || sid == u"S-1-5-19" || sid == u"S-1-5-20") continue;
      const std::u16string profile = ProfileFolder(list, sid);
      if (profile.empty()) continue;
      const std::u16string roaming = profile + (newLayout ? u"\\AppData\\Roaming" : u"\\Application Data");
      // A roaming folder plus chain longer than 511 characters skips that profile.
      if (roaming.size() + chain.size() > kShortPathChars) continue;
      // The empty parents go up to the roaming folder, which stays with what holds it.
      DeleteTreeBelow(roaming, chain, true);
    }
  }
  RegCloseKey(list);
}

void RemoveUserProfileFolders() {
  WCHAR appData[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK)
    appData[0] = 0;
  RemoveUserProfileFoldersFor(appData);
}

void DeleteCopyGroupFiles(PCWSTR copyStyle, PCWSTR groupKind, DWORD pauseAfterFileMs, DWORD pauseAfterGroupMs) {
  ForEachCopiedFile(
      copyStyle, groupKind,
      [&](const std::u16string& target) {
        DeleteGuardedFile(target.c_str());
        // Pauses in milliseconds: after each file here, and after each group in the second
        // callback.
        Sleep(pauseAfterFileMs);
      },
      [&] { Sleep(pauseAfterGroupMs); });
}

void DeleteCopiedFiles() {
  WCHAR style[16] = {};
  // GetCopyFilesStyle fills the style buffer, which then goes between kCopyFiles and "/Common".
  GetCopyFilesStyle(style, std::size(style));
  ForEachCopiedFile(
      style, u"/Common",
      [](const std::u16string& target) {
        DeleteGuardedFile(target.c_str());
        OutputDebugStringW(u"pause wia services for delete");
        OutputDebugStringW(target.c_str());
      },
      [] {});
}

void DeleteTwainFiles() {
  const std::u16string base = SystemDriveBase();
  // Sources are read once and paired with every destination, whatever the IDs.
  const auto sources = Texts(u"SERTUP_INFO/TwainFile/sourcefile");
  for (const std::u16string& destination : Texts(u"SERTUP_INFO/TwainFile/DstName")) {
    for (const std::u16string& source : sources) {
      // No separator is added: "C:" + "\Windows\twain_64\" + "ds.ds".
      const std::u16string path = base + destination + std::u16string(FileNamePart(source));
      if (path.size() > kShortPathChars || !PathFileExistsW(path.c_str())) continue;
      // Only deletions that DeleteGuardedFile reports as done are written to the debugger.
      if (DeleteGuardedFile(path.c_str())) OutputDebugStringW(path.c_str());
    }
  }
}

}  // namespace setup
