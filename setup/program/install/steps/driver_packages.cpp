// The Windows 7 road's driver packages: the package's DIFx library and the
// pre-install and install of every configured INF.
#include <string>

#include "setup/operations/config_paths.h"
#include "setup/operations/config_texts.h"
#include "setup/operations/device_operations.h"
#include "setup/operations/package_paths.h"
#include "setup/program/install/steps/install_sequence.h"

namespace {

constexpr std::size_t kPackagePathCapacity = 512;
constexpr DWORD kPackagePauseMs = 300;

}  // namespace

HMODULE InstallSequence::LoadDifxLibrary() {
  const std::u16string name = setup::ReplaceSystembit(setup::ConfigTextById(setup::paths::kNormalDll, u"DIFX"));
  const auto folder = setup::InstallFolder(m_choice.programFiles, setup::kDifxPathCapacity);
  if (!folder || !setup::Fits(*folder + name, setup::kDifxPathCapacity)) return nullptr;
  HMODULE difx = LoadLibraryW((*folder + name).c_str());
  if (!difx) return nullptr;
  m_pfnPreinstallPrinterByDifx = reinterpret_cast<DriverPackagePreinstallFn>(reinterpret_cast<void*>(GetProcAddress(difx, "DriverPackagePreinstallW")));
  m_pfnInstallPrinterByDifx = reinterpret_cast<DriverPackageInstallFn>(reinterpret_cast<void*>(GetProcAddress(difx, "DriverPackageInstallW")));
  if (!m_pfnPreinstallPrinterByDifx || !m_pfnInstallPrinterByDifx) {
    FreeLibrary(difx);
    return nullptr;
  }
  return difx;
}

DWORD InstallSequence::InstallPackageByDifx(const std::u16string& infPath, DWORD pauseMs) {
  m_pfnPreinstallPrinterByDifx(infPath.c_str(), DRIVER_PACKAGE_FORCE);
  Sleep(pauseMs);
  BOOL reboot = FALSE;
  return m_pfnInstallPrinterByDifx(infPath.c_str(), DRIVER_PACKAGE_FORCE, nullptr, &reboot);
}

void InstallSequence::InstallDriverPackages() {
  ConfigList packages;
  GetConfigList(setup::paths::kInfInPackage, nullptr, packages);
  HMODULE difx = LoadDifxLibrary();
  // Without the library no driver is installed: the install has failed, and
  // says so rather than finish as if it had not.
  if (!difx) ExitForMissingFile(setup::ConfigTextById(setup::paths::kNormalDll, u"DIFX"));
  const auto folder = setup::InstallFolder(m_choice.programFiles, setup::kDifxPathCapacity);
  for (const std::u16string& package : setup::TextsOf(packages)) {
    const std::u16string path = *folder + package;
    if (!setup::Fits(path, kPackagePathCapacity)) continue;
    OutputDebugStringW((u"printer inf.." + path).c_str());
    const DWORD result = InstallPackageByDifx(path, kPackagePauseMs);
    OutputDebugStringW((u"正在执行 m_pfnInstallPrinterByDifx ====  INF:" + path).c_str());
    Sleep(kPackagePauseMs);
    if (result != static_cast<DWORD>(ERROR_NO_SUCH_DEVINST)) continue;
    const std::u16string flag = setup::ConfigTextById(setup::paths::kDeviceFlag, m_choice.model);
    if (!flag.empty()) setup::FlagDevicesForReinstall(flag.c_str());
  }
  FreeLibrary(difx);
}
