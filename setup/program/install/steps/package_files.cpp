// The package copy of the install sequence: the configured files, the TWAIN
// and program files, the install folder with the driver trees, the printer
// INF, its catalogue files and the help files.
#include <string>

#include "setup/operations/config_paths.h"
#include "setup/operations/config_texts.h"
#include "setup/operations/installed_files.h"
#include "setup/operations/package_copy.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/string_text.h"
#include "setup/program/install/steps/install_sequence.h"

namespace {

using setup::ConfigTextById;
using setup::ConfigTexts;
using setup::CopyWithRetry;
using setup::CreateNormalFolder;
using setup::Fits;
using setup::FoundFileName;
using setup::JoinLevel;
using setup::ReplaceSystembit;

constexpr UINT IDS_CAPTION = 156;
constexpr UINT IDS_NOT_EXIST = 201;
// Upper bound passed to Fits for the source path of each driver-tree folder copy below.
constexpr std::size_t kFolderCopySourceCapacity = 260;
// Upper bound passed to Fits for the TWAIN and program-file source, folder and target paths.
constexpr std::size_t kTwainCapacity = 512;

// Copies each source (relative to the program folder) that exists into the
// target folder under the name the file system gives it.
void CopySourcesInto(const std::u16string& programFolder, const ConfigList& sources, const std::u16string& targetFolder,
                     bool announce, void (*copy)(const std::u16string&, const std::u16string&)) {
  // Each source is skipped silently, with nothing reported, when its path is too long, the file is
  // not found or the joined target is too long, so one bad entry never stops the rest.
  for (const ConfigEntry& source : sources) {
    if (announce) OutputDebugStringW(u"Files is checking to copy...");
    const std::u16string path = programFolder + ReplaceSystembit(source.szText);
    if (announce) OutputDebugStringW(path.c_str());
    if (!Fits(path, kTwainCapacity)) continue;
    const auto name = FoundFileName(path);
    if (!name) continue;
    // The configured folder texts carry their own trailing backslash.
    const std::u16string target = targetFolder + *name;
    if (!Fits(target, kTwainCapacity)) continue;
    if (announce) OutputDebugStringW(u"files is coping....");
    // The copy routine is the caller's choice: CopyTwainFiles passes CopyRecordedFile and
    // CopyProgramFiles passes CopyWithRetry.
    copy(path, target);
  }
}

}  // namespace

// Runs the copies in a fixed order and posts progress at 5, 10, 15 and 25 percent; it returns 0
// when the module handle or the program folder is missing, and 1 otherwise.
int InstallSequence::CopyPackageFiles() {
  // These four copies come before the program-folder check, so they have already run when this
  // method returns 0.
  CopyConfiguredFiles(m_choice.language.c_str());
  CopyTwainFiles();
  CopyProgramFiles();
  CopySetupConfig();
  m_report.PostProgress(5);

  if (!GetModuleHandleW(nullptr)) return 0;
  const std::u16string programFolder = setup::ProgramFolder();
  if (programFolder.empty()) return 0;
  WCHAR caption[256] = u"Printer Series";
  LoadStringText(IDS_CAPTION, caption, std::size(caption));

  const std::u16string infName = ConfigTextById(setup::paths::kInfInPackage, u"PRINTER");
  const std::u16string infSource = programFolder + infName;
  // The warning text is the full source path followed directly by the loaded text, with no
  // separator between them.
  if (!FoundFileName(infSource)) {
    WCHAR notExist[1024] = u"donot exist";
    LoadStringText(IDS_NOT_EXIST, notExist);
    m_report.ExitWithMessage((infSource + notExist).c_str(), caption, MB_OK | MB_ICONWARNING);
  }
  m_report.PostProgress(10);

  // A folder that does not fit its buffer is not made, and nothing is copied into it.
  std::u16string installFolder(m_choice.programFiles);
  // The flag only ever goes from true to false: with levels A, B and C where B is too long, A is
  // created but B and C are not, and the driver-tree copies and the INF, catalogue and help copies
  // are skipped as well.
  bool fits = true;
  for (const std::u16string& level : setup::FolderChain()) {
    installFolder = JoinLevel(installFolder, level);
    fits = fits && Fits(installFolder);
    if (fits) CreateNormalFolder(installFolder);
  }
  m_report.PostProgress(15);

  // Each configured folder text, after ReplaceSystembit, is used twice: once under the program
  // folder as the source and once under the install folder as the target, which is created before
  // the copy.
  for (const std::u16string& entry : ConfigTexts(setup::paths::kSourceFolders)) {
    const std::u16string text = ReplaceSystembit(entry);
    const std::u16string source = programFolder + text;
    const std::u16string target = JoinLevel(installFolder, text);
    if (!fits || !Fits(source, kFolderCopySourceCapacity) || !Fits(target)) continue;
    CreateNormalFolder(target);
    // The length passed is twice the source's character count plus one; for a 40-character source
    // it is 81.
    CopyFolderOrExit(m_report.MessageOwner(), source.c_str(), target.c_str(), static_cast<DWORD>(source.size() * 2 + 1), m_choice.language.c_str());
  }
  m_report.PostProgress(25);

  // The INF keeps its package name in the install folder, and the catalogue and help files are
  // copied under their listed names; this happens only when every folder level fit.
  if (fits) {
    CopyWithRetry(infSource, JoinLevel(installFolder, infName));
    for (LPCWSTR list : {setup::paths::kCatalogueFiles, setup::paths::kHelpFile})
      for (const std::u16string& file : ConfigTexts(list)) CopyWithRetry(programFolder + file, JoinLevel(installFolder, file));
  }
  return 1;
}

// Picks the TWAIN destinations whose value matches the chosen model and the full source list, and
// copies every source into every destination folder under the system drive base.
void InstallSequence::CopyTwainFiles() {
  const std::u16string programFolder = setup::ProgramFolder();
  const std::u16string windowsParent = setup::SystemDriveBase();
  ConfigList targets, sources;
  SelectConfigListByValue(setup::paths::kTwainDestination, m_choice.model.c_str(), targets);
  SelectConfigList(setup::paths::kTwainSourceFile, nullptr, sources);
  for (const ConfigEntry& target : targets) {
    const std::u16string folder = windowsParent + target.szText;
    if (!Fits(folder, kTwainCapacity)) continue;
    CreateDirectoryTree(folder.c_str());
    // The removal takes back only what this copy records as put there.
    CopySourcesInto(programFolder, sources, folder, false, setup::CopyRecordedFile);
  }
}

// Each program destination's attribute selects its own source list, which is copied into that
// destination under the program-files folder and announced on the debug output.
void InstallSequence::CopyProgramFiles() {
  ConfigList targets;
  SelectConfigList(setup::paths::kProgramDestinations, "ID", targets);
  OutputDebugStringW(u"Ready Copy files to Program...");
  const std::u16string programFolder = setup::ProgramFolder();
  for (const ConfigEntry& target : targets) {
    ConfigList sources;
    SelectConfigListByValue(setup::paths::kProgramSourceFile, target.szAttr, sources);
    const std::u16string folder = std::u16string(m_choice.programFiles) + target.szText;
    if (!Fits(folder, kTwainCapacity)) continue;
    CreateDirectoryTree(folder.c_str());
    CopySourcesInto(programFolder, sources, folder, true, CopyWithRetry);
  }
}
