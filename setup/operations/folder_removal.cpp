#include "setup/operations/folder_removal.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "setup/operations/package_paths.h"

namespace setup {

namespace {

constexpr std::size_t kParentWalkChars = 511;

// The path in one spelling for comparisons: letters A-Z upper case, runs of
// backslashes one, no backslash at the end.
std::u16string Canonical(std::u16string_view path) {
  std::u16string out;
  for (char16_t c : path) {
    if (c == u'\\' && !out.empty() && out.back() == u'\\') continue;
    out += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

// The machine's own folders, canonical.
std::vector<std::u16string> MachineFolders() {
  std::vector<std::u16string> folders;
  WCHAR path[MAX_PATH];
  for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROFILE, CSIDL_APPDATA,
                    CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, CSIDL_PROGRAMS,
                    CSIDL_COMMON_PROGRAMS, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_DOCUMENTS}) {
    if (SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK)
      folders.push_back(Canonical(path));
  }
  BYTE driverDir[MAX_PATH * sizeof(WCHAR)];
  DWORD needed = 0;
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, driverDir, sizeof driverDir, &needed)) {
    const std::u16string drivers = Canonical(reinterpret_cast<PCWSTR>(driverDir));
    folders.push_back(drivers);
    for (const char16_t* version : {u"\\0", u"\\1", u"\\2", u"\\3", u"\\4"}) folders.push_back(drivers + version);
  }
  // Every profile lives beside the current user's.
  if (SHGetFolderPathW(nullptr, CSIDL_PROFILE | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK) {
    const std::u16string profile = Canonical(path);
    folders.push_back(profile.substr(0, profile.rfind(u'\\')));
  }
  return folders;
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

bool IsRemovableFolder(std::u16string_view folder) {
  const char16_t drive = folder.empty() ? 0 : folder[0];
  if (folder.size() < 4 || !((drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z')) || folder[1] != u':' || folder[2] != u'\\' || folder.find(u'/') != std::u16string_view::npos)
    return false;
  const std::u16string canonical = Canonical(folder);
  if (canonical.size() <= 3) return false;  // a drive root
  for (std::size_t start = 3; start <= canonical.size();) {
    const std::size_t end = std::min(canonical.find(u'\\', start), canonical.size());
    const std::u16string_view part = std::u16string_view(canonical).substr(start, end - start);
    // "." and "..", and names the system would trim to another folder's name.
    if (part.empty() || part.back() == u'.' || part.back() == u' ') return false;
    start = end + 1;
  }
  const std::u16string inside = canonical + u"\\";
  const auto own = MachineFolders();
  return std::none_of(own.begin(), own.end(), [&](const std::u16string& machineFolder) {
    return machineFolder.empty() || machineFolder == canonical || machineFolder.starts_with(inside);
  });
}

DWORD DeleteFolderTree(PCWSTR folder) {
  if (!folder || !PathFileExistsW(folder)) return 2;
  const std::u16string root = folder;
  // Links on the way may lead into a folder the text does not name.
  const std::optional<std::u16string> location = IsRemovableFolder(root) ? ResolvedLocation(Canonical(root)) : std::nullopt;
  if (!location || !IsRemovableFolder(*location)) {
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
  // The parents the text added, while empty; never the base or above it,
  // though a fresh system folder such as Program Files may be empty.
  std::u16string parent = path;
  while (parent.size() > base.size()) {
    if (PathIsDirectoryEmptyW(parent.c_str())) RemoveDirectoryW(parent.c_str());
    else if (GetFileAttributesW(parent.c_str()) != INVALID_FILE_ATTRIBUTES) return;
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
    if (PathIsDirectoryEmptyW(folder.c_str())) RemoveDirectoryW(folder.c_str());
    folder.resize(slash);
  }
  return 0;
}

}  // namespace setup
