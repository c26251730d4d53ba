// The Windows 7 road's driver packages: the package's DIFx library and the
// pre-install and install of every configured INF.
#include <limits>
#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/config_texts.h"
#include "setup/operations/device_operations.h"
#include "setup/operations/package_paths.h"
#include "setup/program/install/steps/install_sequence.h"

namespace {

constexpr std::size_t kPackagePathCapacity = 512;
constexpr DWORD kPackagePauseMs = 300;

// Why a path names no file it was meant to: it does not fit its buffer.
std::u16string TooLong(const std::u16string& path, std::size_t capacity) {
  return path + u"\nThe path is too long: at most " + korla::text::Utf8ToUtf16(std::to_string(capacity - 1)) + u" characters fit.";
}

// Why a driver package is not installed, by the install's result.
std::u16string PackageNotInstalled(std::u16string_view package, DWORD result) {
  std::u16string text(setup::FileNamePart(package));
  if (result == static_cast<DWORD>(ERROR_NO_SUCH_DEVINST)) return text + u": the driver was not installed: it fits no device of the printer attached.";
  WCHAR code[16];
  wsprintfW(code, u"0x%08X", static_cast<unsigned>(result));
  return text + u": the driver could not be installed (error " + code + u").";
}

}  // namespace

std::u16string InstallSequence::DifxLibraryPath() const {
  const auto folder = setup::InstallFolder(m_choice.programFiles, std::numeric_limits<std::size_t>::max());
  return *folder + setup::ReplaceSystembit(setup::ConfigTextById(setup::paths::kNormalDll, u"DIFX"));
}

HMODULE InstallSequence::LoadDifxLibrary() {
  const std::u16string path = DifxLibraryPath();
  if (!setup::Fits(path, setup::kDifxPathCapacity)) return nullptr;
  HMODULE difx = LoadLibraryW(path.c_str());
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
  // says why rather than finish as if it had not.
  if (!difx) {
    const std::u16string library = DifxLibraryPath();
    if (!setup::Fits(library, setup::kDifxPathCapacity)) ExitForFailure(TooLong(library, setup::kDifxPathCapacity));
    ExitForMissingFile(setup::ConfigTextById(setup::paths::kNormalDll, u"DIFX"));
  }
  const std::u16string printerPackage = setup::ConfigTextById(setup::paths::kInfInPackage, u"PRINTER");
  const std::u16string folder = *setup::InstallFolder(m_choice.programFiles, setup::kDifxPathCapacity);
  for (const std::u16string& package : setup::TextsOf(packages)) {
    const std::u16string path = folder + package;
    if (!setup::Fits(path, kPackagePathCapacity)) ExitForFailure(TooLong(path, kPackagePathCapacity));
    OutputDebugStringW((u"printer inf.." + path).c_str());
    const DWORD result = InstallPackageByDifx(path, kPackagePauseMs);
    OutputDebugStringW((u"正在执行 m_pfnInstallPrinterByDifx ====  INF:" + path).c_str());
    Sleep(kPackagePauseMs);
    if (result == ERROR_SUCCESS) continue;
    // No device for the package yet: plug and play gives the devices their
    // driver from the store when they come. The model's printer, though,
    // is attached: its package must have found it.
    const bool waitsForDevice = result == static_cast<DWORD>(ERROR_NO_SUCH_DEVINST) &&
                                !(m_choice.usbPrinterFound && package == printerPackage);
    if (!waitsForDevice) ExitForFailure(PackageNotInstalled(package, result));
    const std::u16string flag = setup::ConfigTextById(setup::paths::kDeviceFlag, m_choice.model);
    if (!flag.empty()) setup::FlagDevicesForReinstall(flag.c_str());
  }
  FreeLibrary(difx);
}
