// Driver packages of the product removed from the driver store through the
// package's DIFx library.
#include <vector>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/config_texts.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/program/shared/scanner_infs.h"
#include "setup/program/uninstall/steps/uninstall_steps.h"

namespace {

// Longer product-folder paths are cut to this many characters.
constexpr std::size_t kProductFolderCapacity = 511;

// Program Files, a backslash, and each chain text followed by a backslash.
std::u16string ProductFolder() {
  WCHAR programFiles[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
  std::u16string folder = std::u16string(programFiles) + u"\\";
  // With chain texts "Vendor" and "Product", the result is "<Program Files>\\Vendor\\Product\\".
  for (const std::u16string& text : setup::FolderChain()) folder += text + u"\\";
  return folder.substr(0, kProductFolderCapacity);
}

bool FileExists(const std::u16string& path) { return setup::Fits(path) && setup::FoundFileName(path).has_value(); }

}  // namespace

HMODULE UninstallSteps::LoadDifx() {
  // The library path is the product folder plus the configured DIFX entry after ReplaceSystembit.
  const std::u16string library =
      ProductFolder() + setup::ReplaceSystembit(setup::ConfigTextById(setup::paths::kNormalDll, u"DIFX"));
  HMODULE difx = setup::Fits(library) ? LoadLibraryW(library.c_str()) : nullptr;
  if (!difx) return nullptr;
  m_pDriverPackageGetPathW = reinterpret_cast<DriverPackageGetPathFn>(reinterpret_cast<void*>(GetProcAddress(difx, "DriverPackageGetPathW")));
  m_pDriverPackageUninstallW =
      reinterpret_cast<DriverPackageUninstallFn>(reinterpret_cast<void*>(GetProcAddress(difx, "DriverPackageUninstallW")));
  // Both exports are needed; otherwise the library is freed and null returned. RunFullRemoval
  // calls the package methods only when a module comes back.
  if (m_pDriverPackageGetPathW && m_pDriverPackageUninstallW) return difx;
  FreeLibrary(difx);
  return nullptr;
}

void UninstallSteps::UninstallPackage(const std::u16string& infPath, std::u16string_view prefix) {
  const std::u16string lead(prefix);
  DWORD characters = 0;
  // The first call only learns the length in characters; one more is added for the terminator.
  m_pDriverPackageGetPathW(infPath.c_str(), nullptr, &characters);
  std::vector<WCHAR> storePath(static_cast<std::size_t>(characters) + 1, u'\0');
  // On failure storePath stays all zeros, and the uninstall call below still runs with it.
  if (m_pDriverPackageGetPathW(infPath.c_str(), storePath.data(), &characters) != 0)
    OutputDebugStringW((lead + u"DriverPackageGetPath step 2 fail !!!").c_str());
  OutputDebugStringW((lead + u"DriverStoreInfPath's inf path!!").c_str());
  OutputDebugStringW(storePath.data());
  BOOL needReboot = FALSE;
  // The package is removed with DRIVER_PACKAGE_FORCE; needReboot is not read.
  if (m_pDriverPackageUninstallW(storePath.data(), DRIVER_PACKAGE_FORCE, nullptr, &needReboot) != 0)
    OutputDebugStringW((lead + u"DriverPackageUninstall fail !!!").c_str());
}

void UninstallSteps::UninstallPrinterPackages() {
  const std::vector<std::u16string> packages = setup::ConfigTexts(setup::paths::kInfInPackage);
  const std::u16string folder = ProductFolder();
  for (const std::u16string& package : packages) {
    // Packages whose name contains "EWS", in any case, are only logged and skipped.
    if (korla::text::ToUpper(package).find(u"EWS") != std::u16string::npos) {
      OutputDebugStringW(u"Got the EWS inf in unintall");
      OutputDebugStringW(package.c_str());
      continue;
    }
    const std::u16string inf = folder + package;
    // Listed packages whose inf is not in the product folder are skipped.
    if (!FileExists(inf)) continue;
    UninstallPackage(inf, u"");
  }
}

void UninstallSteps::UninstallFaxPackage() {
  const std::u16string package = setup::ConfigTextById(setup::paths::kInfInPackage, u"FAX");
  // The fax inf is not checked for existence, unlike the printer and scanner ones.
  if (package.empty()) return;
  const std::u16string inf = ProductFolder() + package;
  OutputDebugStringW(u"Is inf file in TempDirectory path");
  OutputDebugStringW(inf.c_str());
  UninstallPackage(inf, u"Fax ");
}

void UninstallSteps::UninstallScannerPackages() {
  // Runs only when g_szMultiFuncType is exactly "1".
  if (std::u16string_view(g_szMultiFuncType) != std::u16string_view(u"1")) return;
  const ConfigList packages = setup::ScannerInfList();
  const std::u16string folder = ProductFolder();
  OutputDebugStringW(u"Is inf file in TempDirectory path");
  OutputDebugStringW(folder.c_str());
  for (const ConfigEntry& package : packages) {
    const std::u16string inf = folder + setup::ReplaceSystembit(package.szText);
    if (!FileExists(inf)) continue;
    UninstallPackage(inf, u"");
    Sleep(200);
  }
}
