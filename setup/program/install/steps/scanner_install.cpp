// The scanner parts of a multifunction model: its driver packages through
// DIFx from Windows 7 on, through plug and play and the INF store before,
// and the scan application's desktop shortcut.
#include <string>

#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/shortcuts.h"
#include "setup/operations/string_text.h"
#include "setup/operations/usb_ports.h"
#include "setup/program/install/steps/inf_staging.h"
#include "setup/program/install/steps/install_sequence.h"
#include "setup/program/shared/model_roads.h"
#include "setup/program/shared/scanner_infs.h"

namespace {

constexpr UINT IDS_SCAN_APP = 243;
constexpr std::size_t kScannerPathCapacity = 512;
constexpr std::size_t kInfFolderCapacity = 1024;
constexpr std::size_t kAppTextCapacity = 260;
constexpr std::size_t kHardwareIdCapacity = 260;
// Pause handed to each DIFx package install.
constexpr DWORD kPreinstallPauseMs = 100;
// Pause after each INF staged by InstallScannerByInf.
constexpr DWORD kStagePauseMs = 500;

}  // namespace

namespace setup {

// Skips the leading run of the text's first character and returns what comes before the next
// backslash; for "\\ScanApp\Scan.exe" the first backslashes are dropped and "ScanApp" is returned.
// Text with no further backslash, or made only of one repeated character, gives an empty name.
std::u16string ScanAppFolderName(std::u16string_view appText) {
  if (appText.empty()) return u"";
  const std::size_t start = appText.find_first_not_of(appText.front());
  if (start == std::u16string_view::npos) return u"";
  const std::u16string_view rest = appText.substr(start);
  const std::size_t slash = rest.find(u'\\');
  return slash == std::u16string_view::npos ? u"" : std::u16string(rest.substr(0, slash));
}

}  // namespace setup

// Only multifunction models take this road; the DIFx library stays loaded while every listed
// scanner package under the install folder is installed, and it is freed before the shortcut is
// made.
void InstallSequence::InstallScannerByDifx() {
  if (!setup::IsMultiFunctionModel()) return;
  HMODULE difx = LoadDifxLibrary();
  if (!difx) return;
  const std::u16string folder = *setup::InstallFolder(m_choice.programFiles, setup::kDifxPathCapacity);
  for (const ConfigEntry& package : setup::ScannerInfList()) {
    const std::u16string path = folder + setup::ReplaceSystembit(package.szText);
    // Packages whose path is too long or whose file is not found are passed over.
    if (!setup::Fits(path, kScannerPathCapacity) || !setup::FoundFileName(path)) continue;
    InstallPackageByDifx(path, kPreinstallPauseMs);
    OutputDebugStringW((u"正在执行m_pfnInstallPrinterByDifx ====  INF:" + path).c_str());
  }
  FreeLibrary(difx);
  CreateScanAppShortcut(folder);
}

// A forced plug-and-play update runs only when a USB printer port was found, the model has a
// scanner INF and both the path and the hardware ID fit. After that, every listed INF is staged
// with kCopyNewer.
void InstallSequence::InstallScannerByInf() {
  if (!setup::IsMultiFunctionModel()) return;
  std::vector<setup::PrinterPortRecord> printers;
  std::vector<setup::FaxPortRecord> faxes;
  setup::FindUsbPorts(&printers, &faxes);
  const auto folder = setup::InstallFolder(m_choice.programFiles, kInfFolderCapacity);
  if (!folder) return;
  // The INF name and the hardware ID are both looked up by the chosen model.
  const std::u16string modelInf = setup::ConfigTextById(setup::paths::kScannerInf, m_choice.model);
  const std::u16string hardwareId = setup::ConfigTextById(setup::paths::kScannerHardwareId, m_choice.model);
  const std::u16string modelInfPath = *folder + modelInf;
  if (!printers.empty() && !modelInf.empty() && setup::Fits(modelInfPath, kInfFolderCapacity) &&
      setup::Fits(hardwareId, kHardwareIdCapacity)) {
    BOOL reboot = FALSE;
    UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), modelInfPath.c_str(), INSTALLFLAG_FORCE, &reboot);
  }
  for (const ConfigEntry& package : setup::ScannerInfList()) {
    // Here the listed name is joined as it stands, without the ReplaceSystembit step the DIFx road
    // applies.
    const std::u16string path = *folder + package.szText;
    OutputDebugStringW(path.c_str());
    if (setup::Fits(path, kInfFolderCapacity))
      if (const auto staged = setup::StageInf(path, setup::kCopyNewer)) OutputDebugStringW(staged->c_str());
    // The pause follows every entry, even one that was skipped, so four listed INFs take at least
    // 2 seconds.
    Sleep(kStagePauseMs);
  }
  CreateScanAppShortcut(*folder);
}

// The shortcut points at the scan application's folder: the install folder, the name
// ScanAppFolderName finds in the configured text, and a trailing backslash. No shortcut is made
// when that path does not fit.
void InstallSequence::CreateScanAppShortcut(const std::u16string& installFolder) {
  const std::u16string appText = setup::ConfigText(setup::paths::kAppExe).substr(0, kAppTextCapacity - 1);
  // This fallback name is kept when the string resource does not load.
  WCHAR name[1024] = u"KORLA扫描应用";
  LoadStringText(IDS_SCAN_APP, name);
  const std::u16string folder = installFolder + setup::ScanAppFolderName(appText) + u"\\";
  if (!setup::Fits(folder)) return;
  CreateDesktopShortcut(name, folder.c_str(), m_choice.model.c_str());
}
