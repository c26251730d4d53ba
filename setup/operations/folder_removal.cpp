#include "setup/operations/folder_removal.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/kernel/text.h"
#include "setup/operations/installed_files.h"
#include "setup/operations/package_paths.h"

namespace setup {

namespace {

constexpr std::size_t kParentWalkChars = 511;

// Whether the canonical `path` is the canonical `folder` or lies below it.
bool IsAtOrBelow(std::u16string_view path, std::u16string_view folder) {
  return !folder.empty() && path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == u'\\');
}

// A known folder as spelt by the system; empty when it has none.
std::u16string KnownFolder(int csidl) {
  WCHAR path[MAX_PATH];
  return SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : u"";
}

// What the machine keeps, canonical.
struct MachineFolders {
  // Folders that never go, nor any folder holding one of them (an empty one
  // when the system could not name it: then nothing goes).
  std::vector<std::u16string> kept;
  // Below the Windows folder only the product's named folder goes.
  std::u16string windows;
  // The folder of the profiles: no profile in it goes, nor what a profile
  // keeps, named relative to the profile as the current user's lie in theirs.
  std::u16string profiles;
  std::vector<std::u16string> inEveryProfile;
};

MachineFolders ReadMachineFolders() {
  MachineFolders machine;
  for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_COMMON_APPDATA,
                    CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_DOCUMENTS})
    machine.kept.push_back(ComparablePath(KnownFolder(csidl)));
  // Program Files' shared folders, both.
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
    const std::u16string programs = KnownFolder(csidl);
    machine.kept.push_back(programs.empty() ? u"" : ComparablePath(programs + u"\\Common Files"));
  }
  BYTE driverDir[MAX_PATH * sizeof(WCHAR)];
  DWORD needed = 0;
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, driverDir, sizeof driverDir, &needed)) {
    const std::u16string drivers = ComparablePath(reinterpret_cast<PCWSTR>(driverDir));
    machine.kept.push_back(drivers);
    for (const char16_t* version : {u"\\0", u"\\1", u"\\2", u"\\3", u"\\4"}) machine.kept.push_back(drivers + version);
  }
  machine.windows = ComparablePath(KnownFolder(CSIDL_WINDOWS));
  // Every profile lives beside the current user's.
  const std::u16string profile = ComparablePath(KnownFolder(CSIDL_PROFILE));
  const std::size_t slash = profile.rfind(u'\\');
  machine.profiles = slash == std::u16string::npos ? u"" : profile.substr(0, slash);
  machine.kept.push_back(machine.profiles);
  for (int csidl : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY,
                    CSIDL_PERSONAL}) {
    const std::u16string own = ComparablePath(KnownFolder(csidl));
    machine.kept.push_back(own);
    if (own.size() > profile.size() && IsAtOrBelow(own, profile)) machine.inEveryProfile.push_back(own.substr(profile.size() + 1));
  }
  return machine;
}

// Whether a canonical path below the Windows folder lies in the product's
// named folder, or is that folder. Nothing else there is the product's,
// whatever the configuration names.
bool IsInProductFolder(std::u16string_view path, std::u16string_view windows) {
  return NamesProductFolder(path.substr(windows.size()));
}

// Whether a canonical path below the profiles' folder is a profile, or a
// folder that is or holds one a profile keeps.
bool IsProfileFolder(std::u16string_view path, const MachineFolders& machine) {
  const std::u16string_view inProfiles = path.substr(machine.profiles.size() + 1);
  const std::size_t slash = inProfiles.find(u'\\');
  if (slash == std::u16string_view::npos) return true;
  const std::u16string_view inProfile = inProfiles.substr(slash + 1);
  return std::any_of(machine.inEveryProfile.begin(), machine.inEveryProfile.end(),
                     [&](const std::u16string& kept) { return IsAtOrBelow(kept, inProfile); });
}

void Debug(std::u16string text) { OutputDebugStringW(text.c_str()); }

// Where a path's last part really lies: the folder holding it with every
// link on the way resolved, then the part itself (which stays as it is, so
// a link is judged where it lies, not where it leads). nullopt when the
// holding folder cannot be opened.
std::optional<std::u16string> ResolvedLocation(const std::u16string& canonical) {
  const std::size_t slash = canonical.rfind(u'\\');
  if (slash == std::u16string::npos) return std::nullopt;
  const std::u16string holder = slash == 2 ? canonical.substr(0, 3) : canonical.substr(0, slash);
  const HANDLE folder = CreateFileW(holder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
  WCHAR resolved[kPathCapacity];
  const DWORD length = GetFinalPathNameByHandleW(folder, resolved, kPathCapacity, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(folder);
  if (length == 0 || length >= kPathCapacity) return std::nullopt;
  std::u16string_view holderPath(resolved, length);
  if (holderPath.starts_with(u"\\\\?\\")) holderPath.remove_prefix(4);
  std::u16string location(holderPath);
  if (location.back() != u'\\') location += u'\\';
  return location + canonical.substr(slash + 1);
}

// Whether the folder may go both as spelt and where the links on its way
// lead (a text can name a folder it does not spell).
bool MayRemove(const std::u16string& folder) {
  if (!IsRemovableFolder(folder)) return false;
  const std::optional<std::u16string> location = ResolvedLocation(ComparablePath(folder));
  return location && IsRemovableFolder(*location);
}

// Removes a link, a file or an emptied folder at `path`.
void RemoveEntry(const std::u16string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // The link goes; what it leads to is left, attributes and all.
    if (!((attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())))
      DeleteFileW(path.c_str());
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFolderTree(path.c_str());
    return;
  }
  if (!DeleteFileW(path.c_str())) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
  }
}

}  // namespace

namespace {

// The canonical spelling of an absolute local path ("X:\\..." without "/",
// "." or ".." parts, nor parts the system would trim) that is no drive root;
// nullopt for any other.
std::optional<std::u16string> PlainCanonical(std::u16string_view path) {
  const char16_t drive = path.empty() ? 0 : path[0];
  if (path.size() < 4 || !((drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z')) || path[1] != u':' || path[2] != u'\\' || path.find(u'/') != std::u16string_view::npos)
    return std::nullopt;
  std::u16string canonical = ComparablePath(path);
  if (canonical.size() <= 3) return std::nullopt;  // a drive root
  for (std::size_t start = 3; start <= canonical.size();) {
    const std::size_t end = std::min(canonical.find(u'\\', start), canonical.size());
    const std::u16string_view part = std::u16string_view(canonical).substr(start, end - start);
    // "." and "..", and names the system would trim to another folder's name.
    if (part.empty() || part.back() == u'.' || part.back() == u' ') return std::nullopt;
    start = end + 1;
  }
  return canonical;
}

// Whether the canonical path is or holds a folder the machine keeps.
bool HoldsKeptFolder(std::u16string_view canonical, const MachineFolders& machine) {
  return std::any_of(machine.kept.begin(), machine.kept.end(),
                     [&](const std::u16string& kept) { return kept.empty() || IsAtOrBelow(kept, canonical); });
}

}  // namespace

bool IsRemovableFolder(std::u16string_view folder) {
  const std::optional<std::u16string> plain = PlainCanonical(folder);
  if (!plain) return false;
  const std::u16string& canonical = *plain;
  const MachineFolders machine = ReadMachineFolders();
  if (HoldsKeptFolder(canonical, machine)) return false;
  if (IsAtOrBelow(canonical, machine.windows) && !IsInProductFolder(canonical, machine.windows)) return false;
  return !(IsAtOrBelow(canonical, machine.profiles) && IsProfileFolder(canonical, machine));
}

bool IsRemovableFile(std::u16string_view file) {
  const std::optional<std::u16string> canonical = PlainCanonical(file);
  if (!canonical) return false;
  const MachineFolders machine = ReadMachineFolders();
  if (HoldsKeptFolder(*canonical, machine)) return false;
  const std::u16string folder = canonical->substr(0, canonical->rfind(u'\\'));
  return IsAtOrBelow(folder, machine.windows) || IsRemovableFolder(folder);
}

bool DeleteGuardedFile(PCWSTR file) {
  const std::u16string path = file ? file : u"";
  // Outside the product's own folders only what the install recorded as put
  // there goes, as spelt and where the links on its way lead.
  auto mayDelete = [](const std::u16string& spelt) {
    return IsRemovableFile(spelt) && (LiesInProductFolder(spelt) || IsRecordedFile(spelt));
  };
  const bool removable = mayDelete(path);
  const std::optional<std::u16string> location = removable ? ResolvedLocation(ComparablePath(path)) : std::nullopt;
  if (removable && !location) return false;  // no folder holds it: nothing to delete
  if (!removable || !mayDelete(*location)) {
    Debug(u"DeleteFile: not removed: " + path);
    return false;
  }
  const bool deleted = DeleteFileW(file) != FALSE;
  ForgetRemovedFile(path);
  return deleted;
}

DWORD DeleteFolderTree(PCWSTR folder) {
  if (!folder || !PathFileExistsW(folder)) return 2;
  const std::u16string root = folder;
  if (!MayRemove(root)) {
    Debug(u"DeleteFolderTree: not removed: " + root);
    return 2;
  }
  const DWORD rootAttributes = GetFileAttributesW(folder);
  if (rootAttributes != INVALID_FILE_ATTRIBUTES && (rootAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveEntry(root, rootAttributes);
    return 0;
  }
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((root + u"\\*.*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string_view name = found.cFileName;
      if (name == u"." || name == u"..") continue;
      RemoveEntry(root + u"\\" + std::u16string(name), found.dwFileAttributes);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  if (!RemoveDirectoryW(folder)) {
    SetFileAttributesW(folder, FILE_ATTRIBUTE_NORMAL);
    if (!RemoveDirectoryW(folder)) DeleteFileW(folder);
  }
  return 0;
}

void DeleteTreeBelow(std::u16string_view base, std::u16string_view text, bool emptyParents) {
  if (base.empty() || !IsDescendantText(text)) return;
  const std::u16string path = std::u16string(base) + std::u16string(text);
  if (!Fits(path)) return;
  DeleteFolderTree(path.c_str());
  if (!emptyParents) return;
  // The parents the text added, while empty and free to go; never the base
  // or above it, though a fresh system folder such as Program Files may be
  // empty, nor a folder the guard keeps (the path itself among them).
  std::u16string parent = path;
  while (parent.size() > base.size()) {
    if (GetFileAttributesW(parent.c_str()) != INVALID_FILE_ATTRIBUTES) {
      if (!PathIsDirectoryEmptyW(parent.c_str()) || !MayRemove(parent)) return;
      RemoveDirectoryW(parent.c_str());
    }
    const std::size_t slash = parent.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return;
    parent.resize(slash);
  }
}

DWORD RemoveEmptyFolders(PCWSTR path) {
  if (!path || !*path) return 3;
  std::u16string folder = path;
  // A cut path would name another folder.
  if (folder.size() > kParentWalkChars) return 0;
  for (;;) {
    const std::size_t colon = folder.rfind(u':');
    const std::size_t slash = folder.rfind(u'\\');
    if (colon == std::u16string::npos || colon + 1 >= folder.size() || slash == std::u16string::npos) break;
    if (PathIsDirectoryEmptyW(folder.c_str()) && MayRemove(folder)) RemoveDirectoryW(folder.c_str());
    folder.resize(slash);
  }
  return 0;
}

}  // namespace setup
