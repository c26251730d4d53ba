#include "platform/shell/known_folders.h"

#include <optional>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/narrow.h"
#include "platform/kernel/text.h"

namespace machine = korla::machine;

namespace {

constexpr std::size_t kMaxCreatePath = 248;  // SHCreateDirectoryExW's limit, with the zero

std::optional<std::u16string> FolderPath(int folder) {
  const std::u16string profile = machine::UserProfileDir();
  const std::u16string roaming = profile + u"\\AppData\\Roaming";
  const std::u16string startMenu = roaming + u"\\Microsoft\\Windows\\Start Menu";
  const std::u16string commonStartMenu = std::u16string(machine::kCommonAppDataDir) + u"\\Microsoft\\Windows\\Start Menu";
  switch (folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return profile + u"\\Desktop";
    case CSIDL_PROGRAMS: return startMenu + u"\\Programs";
    case CSIDL_PERSONAL: return profile + u"\\Documents";
    case CSIDL_STARTMENU: return startMenu;
    case CSIDL_FONTS: return std::u16string(machine::kWindowsDir) + u"\\Fonts";
    case CSIDL_TEMPLATES: return roaming + u"\\Microsoft\\Windows\\Templates";
    case CSIDL_COMMON_STARTMENU: return commonStartMenu;
    case CSIDL_COMMON_PROGRAMS: return commonStartMenu + u"\\Programs";
    case CSIDL_COMMON_DESKTOPDIRECTORY: return std::u16string(machine::kPublicDir) + u"\\Desktop";
    case CSIDL_APPDATA: return roaming;
    case CSIDL_LOCAL_APPDATA: return profile + u"\\AppData\\Local";
    case CSIDL_COMMON_APPDATA: return std::u16string(machine::kCommonAppDataDir);
    case CSIDL_WINDOWS: return std::u16string(machine::kWindowsDir);
    case CSIDL_SYSTEM: return std::u16string(machine::kSystemDir);
    case CSIDL_PROGRAM_FILES: return std::u16string(machine::kProgramFilesDir);
    case CSIDL_PROFILE: return profile;
    case CSIDL_PROGRAM_FILESX86:
      return std::u16string(machine::GetFacts().is64Bit ? machine::kProgramFilesX86Dir : machine::kProgramFilesDir);
    case CSIDL_COMMON_DOCUMENTS: return std::u16string(machine::kCommonDocumentsDir);
    default: return std::nullopt;
  }
}

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path of a known folder, made or checked as the flags in `folder` ask.
HRESULT Resolve(int folder, std::u16string* path) {
  auto known = FolderPath(folder & ~CSIDL_FLAG_MASK);
  if (!known) return E_INVALIDARG;
  *path = *known;
  if (folder & CSIDL_FLAG_CREATE) {
    const int error = SHCreateDirectoryExW(nullptr, path->c_str(), nullptr);
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) return HRESULT_FROM_WIN32(error);
  } else if (!(folder & CSIDL_FLAG_DONT_VERIFY) && !IsFolder(*path)) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  return S_OK;
}

}  // namespace

WINAPI_EXPORT HRESULT WINAPI SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = 0;
  std::u16string result;
  const HRESULT hr = Resolve(folder, &result);
  if (FAILED(hr)) return hr;
  if (result.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::copy(result.begin(), result.end(), path);
  path[result.size()] = 0;
  return S_OK;
}

WINAPI_EXPORT HRESULT WINAPI SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = 0;
  WCHAR wide[MAX_PATH];
  HRESULT hr = SHGetFolderPathW(owner, folder, token, flags, wide);
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) hr = E_FAIL;
  if (FAILED(hr)) return hr;
  const std::string narrow = korla::kernel::Narrow(wide);
  if (narrow.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::copy(narrow.begin(), narrow.end(), path);
  path[narrow.size()] = 0;
  return S_OK;
}

WINAPI_EXPORT BOOL WINAPI SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create) {
  return SUCCEEDED(SHGetFolderPathW(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path));
}

WINAPI_EXPORT int WINAPI SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
  const std::u16string_view given = korla::text::View(path);
  // Only full paths are accepted: "C:\..." (a drive and a separator).
  if (given.size() < 3 || given[1] != u':' || (given[2] != u'\\' && given[2] != u'/')) return ERROR_BAD_PATHNAME;
  if (given.size() >= kMaxCreatePath) return ERROR_FILENAME_EXCED_RANGE;
  DWORD error = ERROR_BAD_PATHNAME;
  auto full = machine::FullWindowsPath(given, &error);
  if (!full) return static_cast<int>(error);
  const DWORD attributes = GetFileAttributesW(full->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  // Make each missing folder from the drive down.
  for (std::size_t cut = full->find(u'\\', 3);; cut = full->find(u'\\', cut + 1)) {
    const std::u16string step = full->substr(0, cut);
    if (!CreateDirectoryW(step.c_str(), nullptr)) {
      const DWORD e = GetLastError();
      if (e != ERROR_ALREADY_EXISTS) return static_cast<int>(e);
      if (!(GetFileAttributesW(step.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_PATH_NOT_FOUND;  // a file on the way
    }
    if (cut == std::u16string::npos) break;
  }
  SetLastError(ERROR_SUCCESS);
  return ERROR_SUCCESS;
}
