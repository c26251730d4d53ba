/*
 * Puts the package's files where the setup needs them. CopyFolderTree walks a source tree
 * recursively and rebuilds each entry's path under the target from the part after the source root.
 * CopyFolderOrExit turns its failure into a message box and a process exit. CopyConfiguredFiles
 * builds the uninstaller folder and copies the files the loaded configuration names, through
 * CopyFoundFile and CopyGroups, with the COPYFILES branch chosen by GetCopyFilesStyle. The setup
 * helpers supply the overwrite-with-retry copy, normal-attribute folders and the drive base that
 * group paths hang from.
 */
#include "setup/operations/package_copy.h"

#include <string>

#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/installed_files.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"

namespace {

using setup::ConfigText;
using setup::CopyWithRetry;
using setup::CreateNormalFolder;
using setup::ConfigTextById;
using setup::Fits;
using setup::FoundFileName;
using setup::ReplaceSystembit;
using setup::SystemDriveBase;

constexpr std::size_t kRootCapacity = 512;
// String resource ids for the failure box's text and caption.
constexpr UINT IDS_COPY_FAILED = 203;
constexpr UINT IDS_PRINTER_SERIES = 156;

using FileCopy = void (*)(const std::u16string& source, const std::u16string& target);

// Copies a file named relative to the program folder into a folder under the
// name the file system gives it; nothing when it is missing.
void CopyFoundFile(const std::u16string& programFolder, const std::u16string& relative, const std::u16string& targetFolder,
                   FileCopy copy = CopyWithRetry) {
  // An empty configured name copies nothing.
  if (relative.empty()) return;
  if (const auto name = FoundFileName(programFolder + relative)) copy(programFolder + relative, targetFolder + u"\\" + *name);
}

// Copies each group of one COPYFILES group list into its folder on the
// Windows drive; a group's folder is made even when it has no files.
void CopyGroups(const std::u16string& programFolder, const std::u16string& groupList) {
  ConfigList groups;
  SelectConfigList(groupList.c_str(), "ID", groups);
  const std::u16string driveBase = SystemDriveBase();
  for (const ConfigEntry& group : groups) {
    ConfigList files;
    SelectConfigListByValue(setup::paths::kCopySourceFile, group.szAttr, files);
    // The group's text hangs from the drive base: "C:" plus "\XP\Common" gives "C:\XP\Common".
    const std::u16string target = driveBase + group.szText;
    // A target that Fits rejects skips the whole group, its folder included.
    if (!Fits(target)) continue;
    CreateDirectoryTree(target.c_str());
    // The removal takes back only what this copy records as put there.
    for (const ConfigEntry& file : files) CopyFoundFile(programFolder, ReplaceSystembit(file.szText), target, setup::CopyRecordedFile);
  }
}

}  // namespace

DWORD CopyFolderTree(LPCWSTR sourceRoot, LPCWSTR targetRoot, DWORD rootLength) {
  if (!sourceRoot || !targetRoot) return 2;
  const std::u16string source(sourceRoot);
  const std::u16string target(targetRoot);
  if (!Fits(source, kRootCapacity) || !Fits(target, kRootCapacity)) return 2;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((source + u"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 2;
  // Root "C:\Source" has 9 characters, so rootLength is 19 and relativeStart is 10, and
  // "C:\Source\Sub\Deeper" maps to "Sub\Deeper" under the target.
  const std::size_t relativeStart = (rootLength + 1) / 2;
  do {
    const std::u16string name(found.cFileName);
    // A link may lead anywhere on the machine: it is not part of the package.
    if (name == u"." || name == u".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::u16string sourcePath = source + u"\\" + name;
    // Paths Fits rejects are skipped whole rather than cut.
    if (!Fits(sourcePath) || relativeStart > sourcePath.size()) continue;
    const std::u16string targetPath = target + u"\\" + sourcePath.substr(relativeStart);
    if (!Fits(targetPath)) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CreateNormalFolder(targetPath);
      // The recursion keeps the original targetRoot and rootLength because relative paths are cut
      // from the full source path; passing targetPath would repeat each level.
      CopyFolderTree(sourcePath.c_str(), targetRoot, rootLength);
    } else {
      // Overwrites existing files; a failed copy does not change the result of 0.
      CopyFileW(sourcePath.c_str(), targetPath.c_str(), FALSE);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 0;
}

DWORD CopyFolderOrExit(HWND owner, LPCWSTR sourceFolder, LPCWSTR targetFolder, DWORD rootLength, LPCWSTR languageName) {
  const DWORD result = CopyFolderTree(sourceFolder, targetFolder, rootLength);
  // Only 2 leads to the box; 0 passes straight through.
  if (result != 2) return result;
  WCHAR text[1024] = u"Fail to copy files.";
  WCHAR caption[1024] = u"Printer Series";
  // The texts start as English and LoadStringText may replace them from the current resource
  // module.
  LoadStringText(IDS_COPY_FAILED, text);
  LoadStringText(IDS_PRINTER_SERIES, caption);
  UINT type = MB_OK;
  if (languageName && std::u16string_view(languageName) == u"Arabic") type |= MB_RIGHT | MB_RTLREADING;
  // OK ends the process with code 1; any other result of the box returns 3.
  if (MessageBoxW(owner, text, caption, type) == IDOK) ExitProcess(1);
  return 3;
}

void CreateDirectoryTree(LPCWSTR path) {
  if (!path || PathFileExistsW(path)) return;
  const std::u16string_view whole(path);
  // The first three characters, as in "C:\", are kept as the root; paths of three or fewer
  // characters create nothing.
  if (whole.size() <= 3) return;
  std::u16string level(whole.substr(0, 3));
  std::size_t at = 3;
  // Runs of backslashes are skipped, so "C:\A\\B\C" creates "C:\A", "C:\A\B" and "C:\A\B\C" with
  // no empty level.
  while (at < whole.size()) {
    while (at < whole.size() && whole[at] == u'\\') ++at;
    if (at == whole.size()) break;
    const std::size_t end = std::min(whole.find(u'\\', at), whole.size());
    // The root already ends with a backslash, so a separator is added only after the first level.
    if (level.size() > 3) level += u'\\';
    level += whole.substr(at, end - at);
    at = end;
    if (!PathFileExistsW(level.c_str())) CreateDirectoryW(level.c_str(), nullptr);
  }
}

DWORD CopyConfiguredFiles(LPCWSTR languageName) {
  // 3 when the process has no module handle; otherwise the result is 0 whatever the copies did.
  if (!GetModuleHandleW(nullptr)) return 3;
  const std::u16string programFolder = setup::ProgramFolder();
  const std::u16string language = languageName ? languageName : u"";

  std::u16string uninstaller = setup::SystemFolder() + u"\\";
  // Each level of the folder chain under the system folder is created in turn, then the
  // uninstaller folder itself.
  for (const std::u16string& level : setup::FolderChain()) {
    uninstaller += level;
    CreateNormalFolder(uninstaller);
    uninstaller += u"\\";
  }
  uninstaller += ConfigText(setup::paths::kUninstallerName);
  CreateNormalFolder(uninstaller);

  CopyFoundFile(programFolder, ConfigText(setup::paths::kIconFile), uninstaller);
  // The uninstall DLL is picked by language id, and ReplaceSystembit resolves the %Systembit% part
  // of configured names.
  CopyFoundFile(programFolder, ReplaceSystembit(ConfigTextById(setup::paths::kUninstallDll, language)), uninstaller);
  CopyFoundFile(programFolder, ReplaceSystembit(ConfigText(setup::paths::kUninstallerExe)), uninstaller);

  WCHAR style[16] = {};
  // The style names the COPYFILES branch, such as XPSTYLE or W7STYLE; common groups are copied
  // before x64 ones.
  GetCopyFilesStyle(style, std::size(style));
  const std::u16string branch = std::u16string(setup::paths::kCopyFiles) + style;
  CopyGroups(programFolder, branch + setup::paths::kCommonGroups);
  CopyGroups(programFolder, branch + setup::paths::kX64Groups);

  const std::u16string help = ConfigTextById(setup::paths::kHelpFile, language);
  const std::u16string driverDirectory = setup::DriverDirectory();
  // Without a driver directory the help file is not copied.
  if (!driverDirectory.empty()) CopyFoundFile(programFolder, help, driverDirectory + u"\\3");
  return 0;
}

void CopySetupConfig() { CopyWithRetry(setup::ProgramFolder() + u"SetupCFG.xml", setup::UninstallerFolder() + u"\\SetupCFG.xml"); }

void CopyPrintProcessorFiles() {
  // The name comes from the DLL_NORMAL entry with ID "Pro"; an empty name copies nothing.
  const std::u16string name = ConfigTextById(setup::paths::kNormalDll, u"Pro");
  if (name.empty()) return;
  CopyWithRetry(setup::DriverDirectory() + u"\\" + name, setup::PrintProcessorDirectory() + u"\\" + name);
}

namespace setup {

void CopyWithRetry(const std::u16string& source, const std::u16string& target) {
  if (!Fits(source) || !Fits(target)) return;
  if (CopyFileW(source.c_str(), target.c_str(), FALSE)) return;
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  CopyFileW(source.c_str(), target.c_str(), FALSE);
}

void CreateNormalFolder(const std::u16string& folder) {
  if (!Fits(folder) || PathFileExistsW(folder.c_str())) return;
  CreateDirectoryW(folder.c_str(), nullptr);
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The Windows folder without its last level: "C:" for C:\Windows.
std::u16string SystemDriveBase() {
  const std::u16string windows = setup::WindowsFolder();
  const std::size_t slash = windows.rfind(u'\\');
  // Without a backslash the whole Windows folder is returned.
  return slash == std::u16string::npos ? windows : windows.substr(0, slash);
}

}  // namespace setup
