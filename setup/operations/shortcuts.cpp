/*
 * Writes the installation's shortcut (.lnk) files through the shell's IShellLinkW and IPersistFile
 * COM objects. CreateProgramShortcuts gathers paths and texts from the setup configuration and
 * resource strings, and finds the all-users programs folder in the registry or through the shell.
 * StartMenuBase moves that folder to the Windows drive. The function then creates the product and
 * model folders and writes each link in a fixed order through SaveShortcut, stopping at the first
 * failure. CreateDesktopShortcut writes one link in the user's desktop folder, and both functions
 * keep a ComScope alive for the whole call.
 */
#include "setup/operations/shortcuts.h"

#include <optional>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"

namespace {

using setup::ConfigText;
using setup::JoinLevel;

constexpr UINT IDS_NETWORK_TOOL_LINK = 173;
constexpr UINT IDS_HELP_LINK = 209;
constexpr UINT IDS_HELP_DESCRIPTION = 210;
constexpr UINT IDS_UNINSTALL_LINK = 211;
constexpr UINT IDS_UNINSTALL_DESCRIPTION = 212;
constexpr UINT IDS_PUSH_SCAN_LINK = 240;
constexpr UINT IDS_PUSH_SCAN_DESCRIPTION = 241;
constexpr UINT IDS_SCAN_APP_DESCRIPTION = 242;
constexpr UINT IDS_SCAN_APP_NAME = 243;

// The string is read into a zeroed 1024-character buffer and ends at the first null that
// LoadStringText leaves in it.
std::u16string Text(UINT id) {
  WCHAR text[1024] = {};
  LoadStringText(id, text);
  return text;
}

// One link to write: path is the .lnk file and target is what it opens. An empty description or
// working directory leaves that property unset.
struct Shortcut {
  std::u16string path;
  std::u16string target;
  std::u16string arguments;
  std::u16string description;
  std::u16string workingDirectory;
  int showCommand = 0;  // 0: left as the link object has it
};

// Creates and saves one link; false when the link object or its file
// interface cannot be had. A failed save is not reported.
bool SaveShortcut(const Shortcut& shortcut, HRESULT* saved = nullptr) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))))
    return false;
  link->SetPath(shortcut.target.c_str());
  link->SetArguments(shortcut.arguments.c_str());
  if (!shortcut.description.empty()) link->SetDescription(shortcut.description.c_str());
  if (!shortcut.workingDirectory.empty()) link->SetWorkingDirectory(shortcut.workingDirectory.c_str());
  if (shortcut.showCommand != 0) link->SetShowCmd(shortcut.showCommand);
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    link->Release();
    return false;
  }
  // A path that setup::Fits refuses never reaches Save: the result becomes E_INVALIDARG, which
  // shows only through saved, while the function still returns true.
  const HRESULT result = setup::Fits(shortcut.path) ? file->Save(shortcut.path.c_str(), TRUE) : E_INVALIDARG;
  if (saved) *saved = result;
  file->Release();
  link->Release();
  return true;
}

// Creates only the last level, so the parent must already exist; the caller therefore makes the
// product folder before the model folder beneath it.
void CreateMissingFolder(const std::u16string& folder) {
  if (setup::Fits(folder) && !PathFileExistsW(folder.c_str())) CreateDirectoryW(folder.c_str(), nullptr);
}

// The Program Files folder and the product's folder chain, every missing
// level created with normal attributes.
std::u16string InstallFolder(const std::u16string& programFiles, const std::vector<std::u16string>& chain) {
  // Each level is joined onto the result so far, so the chain's order is the nesting order. With
  // the tests' chain \P, \Q, the links point into C:\Program Files\P\Q.
  std::u16string folder = programFiles;
  for (const std::u16string& level : chain) {
    folder = JoinLevel(folder, level);
    if (setup::Fits(folder) && !PathFileExistsW(folder.c_str())) {
      CreateDirectoryW(folder.c_str(), nullptr);
      SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
  return folder;
}

// "Common Programs" of the machine; the all-users programs folder when the
// value cannot be read into its 127 characters.
std::optional<std::u16string> CommonPrograms() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return std::nullopt;
  WCHAR value[129] = {};
  // The size is counted in bytes: 256 bytes hold 128 characters, one fewer than the array, so the
  // last element stays zero and the string is terminated.
  DWORD size = 256;
  const bool read = RegQueryValueExW(key, u"Common Programs", nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  // An empty value falls back just as an unreadable one does.
  if (read && value[0] != 0) return std::u16string(value);
  WCHAR programs[MAX_PATH] = {};
  // CSIDL_FLAG_CREATE asks the shell to create the all-users programs folder when it is missing.
  SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, programs);
  return std::u16string(programs);
}

// Initialises COM for one scope and uninitialises it only if initialisation succeeded. Copying is
// deleted so that one CoInitialize can never be undone twice.
class ComScope {
 public:
  ComScope() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool initialized() const { return initialized_; }

 private:
  bool initialized_;
};

}  // namespace

namespace setup {

std::u16string StartMenuBase(std::u16string_view windowsFolder, std::u16string_view commonPrograms) {
  const std::u16string_view lastLevel = FileNamePart(windowsFolder);
  // For c:\WINNT, the last level WINNT is compared, ignoring case, with C:\WINNT. They match, so
  // E:\Programs comes back unchanged.
  if (korla::text::EqualsNoCase(windowsFolder, u"C:\\" + std::u16string(lastLevel))) return std::u16string(commonPrograms);
  const std::size_t colon = commonPrograms.rfind(u':');
  if (windowsFolder.empty() || colon == std::u16string_view::npos) return std::u16string(commonPrograms);
  // For D:\Windows with C:\ProgramData\Start Menu\Programs, the D replaces what precedes the last
  // colon, giving D:\ProgramData\Start Menu\Programs. A value with no colon, such as Programs, is
  // kept as it is.
  return std::u16string(windowsFolder.substr(0, 1)) + std::u16string(commonPrograms.substr(colon));
}

}  // namespace setup

// A failing SaveShortcut returns 3 at once and keeps the links already written. The order is help,
// uninstall, network tool, push-scan, then the scan application.
DWORD CreateProgramShortcuts(LPCWSTR modelName, LPCWSTR programFilesFolder, LPCWSTR languageName) {
  const std::u16string model = modelName ? modelName : u"";
  const std::u16string programFiles = programFilesFolder ? programFilesFolder : u"";
  const std::u16string programFolder = setup::ProgramFolder();
  const std::vector<std::u16string> chain = setup::FolderChain();
  const std::u16string productFolder = ConfigText(setup::paths::kFolderDir);
  const std::u16string uninstaller = setup::ReplaceSystembit(ConfigText(setup::paths::kUninstallerExe));
  const std::u16string wifiTool = setup::ReplaceSystembit(ConfigText(setup::paths::kWifiExe));
  const std::u16string wifiArgument = ConfigText(setup::paths::kCallWifi);
  const std::u16string pushScan = ConfigText(setup::paths::kPushExe);
  const std::u16string scanApp = ConfigText(setup::paths::kAppExe);
  const std::u16string help = setup::ConfigTextById(setup::paths::kHelpFile, languageName ? languageName : u"");
  ConfigList models;
  GetConfigList(setup::paths::kModelInfo, "type", models);
  const std::u16string driverDirectory = setup::DriverDirectory();
  // Its initialisation result is not checked here; creating the link object reports any failure.
  const ComScope com;

  const auto commonPrograms = CommonPrograms();
  if (!commonPrograms) return 3;
  const std::u16string base = setup::StartMenuBase(setup::WindowsFolder(), *commonPrograms);
  CreateMissingFolder(JoinLevel(base, productFolder));
  const std::u16string startMenu = JoinLevel(JoinLevel(base, productFolder), model);
  CreateMissingFolder(startMenu);

  const auto helpName = help.empty() ? std::nullopt : setup::FoundFileName(programFolder + help);
  // The link names from resources are appended as they are. A help file found in the package opens
  // as driverDirectory\3\<name>; otherwise the link opens driverDirectory itself.
  if (!SaveShortcut({startMenu + Text(IDS_HELP_LINK), helpName ? driverDirectory + u"\\3\\" + *helpName : driverDirectory, u"",
                     Text(IDS_HELP_DESCRIPTION), u"", SW_SHOW}))
    return 3;

  const auto uninstallerName = uninstaller.empty() ? std::nullopt : setup::FoundFileName(programFolder + uninstaller);
  // With no uninstaller found, the target is the uninstaller folder followed by a backslash.
  if (!SaveShortcut({startMenu + Text(IDS_UNINSTALL_LINK), setup::UninstallerFolder() + u"\\" + uninstallerName.value_or(u""), u"",
                     Text(IDS_UNINSTALL_DESCRIPTION), u"", SW_SHOW}))
    return 3;

  for (const ConfigEntry& entry : models) {
    const std::u16string_view type(entry.szAttr);
    // Only entries whose text equals the model and whose type is 3 or 4 get a network tool link.
    // Several such entries rewrite the same link.
    if (model != entry.szText || (type != u"3" && type != u"4")) continue;
    // A configured argument is quoted after a leading space, so Wizard becomes a space followed by
    // "Wizard".
    const std::u16string arguments = wifiArgument.empty() ? u"" : u" \"" + wifiArgument + u"\"";
    if (!SaveShortcut({startMenu + Text(IDS_NETWORK_TOOL_LINK), InstallFolder(programFiles, chain) + u"\\" + wifiTool, arguments, u"",
                       u"", SW_SHOW}))
      return 3;
  }

  // An empty push-scan entry returns 3 before either scan link, even when a scan application is
  // configured.
  if (pushScan.empty()) return 3;
  if (!SaveShortcut({startMenu + Text(IDS_PUSH_SCAN_LINK), InstallFolder(programFiles, chain) + u"\\" + pushScan, u"",
                     Text(IDS_PUSH_SCAN_DESCRIPTION), u"", 0}))
    return 3;

  if (scanApp.empty()) return 3;
  // The scan application's name gets its backslash and .lnk added here, and the quoted model is
  // its argument.
  if (!SaveShortcut({startMenu + u"\\" + Text(IDS_SCAN_APP_NAME) + u".lnk", InstallFolder(programFiles, chain) + u"\\" + scanApp,
                     u"\"" + model + u"\"", Text(IDS_SCAN_APP_DESCRIPTION), u"", 0}))
    return 3;
  return 0;
}

bool CreateDesktopShortcut(LPCWSTR name, LPCWSTR folder, LPCWSTR modelName) {
  const ComScope com;
  if (!com.initialized()) return false;
  PIDLIST_ABSOLUTE list = nullptr;
  WCHAR desktop[MAX_PATH] = {};
  // The path is read only when the location was found, and the item list is freed either way.
  const bool found = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list)) && SHGetPathFromIDListW(list, desktop);
  if (list) CoTaskMemFree(list);
  if (!found) return false;
  const std::u16string model = modelName ? modelName : u"";
  const std::u16string start = folder ? folder : u"";
  const std::u16string scanAppPath = ConfigText(setup::paths::kAppExe);
  const std::u16string_view scanApp = setup::FileNamePart(scanAppPath);
  HRESULT saved = E_FAIL;
  // Only the file-name part of the configured application is appended to folder: Scan\ScanApp.exe
  // becomes <folder>ScanApp.exe. The same folder is the working directory.
  const bool made = SaveShortcut({std::u16string(desktop) + u"\\" + (name ? name : u"") + u" " + model + u".lnk", start + std::u16string(scanApp),
                                  u"\"" + model + u"\"", u"", start, 0},
                                 &saved);
  // A link that could not be saved, such as one whose name has a newline, gives false even though
  // the object was made.
  return made && SUCCEEDED(saved);
}
