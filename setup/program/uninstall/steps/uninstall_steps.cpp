/*
 * Runs the uninstall for the chosen models and reports percentages through m_progress. Run removes
 * either everything or the one printer named in m_choice. Full removal stops configured processes,
 * removes driver packages through DIFx where the OS id calls for it, and deletes the models'
 * printers and drivers and the OEM infs. It then removes scanner parts, printing parts, files,
 * folders and registry entries, and flags devices for reinstall. After that come the product
 * entries, the data files and the per-model device flags. m_startMenuBase passes the Start-menu
 * base from RemoveStartMenuFolder to RemoveEmptyProductFolders.
 */
#include "setup/program/uninstall/steps/uninstall_steps.h"

#include <vector>

#include "platform/kernel/command_line.h"
#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/configured_file_removal.h"
#include "setup/operations/device_operations.h"
#include "setup/operations/folder_removal.h"
#include "setup/operations/oem_inf_removal.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/printer_names.h"
#include "setup/operations/printing_parts_removal.h"
#include "setup/operations/registry_removal.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/operations/system_operations.h"
#include "setup/program/shared/model_roads.h"

namespace {

constexpr UINT IDS_SCAN_TOOL_SHORTCUT = 243;
// Passed to DeletePrinterDriverExW as its delete flags.
constexpr DWORD kDeletePrinterDriverUnusedFiles = 1;  // DPD_DELETE_UNUSED_FILES
// Compared with wProcessorArchitecture to detect a 64-bit system.
constexpr WORD kArchitectureAmd64 = 9;
constexpr WORD kArchitectureIa64 = 6;

std::u16string KnownFolder(int csidl) {
  WCHAR folder[MAX_PATH] = {};
  // Returns an empty string when the folder cannot be resolved.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return u"";
  return folder;
}

}  // namespace

UninstallSteps::UninstallSteps(UninstallChoice choice, Progress progress) : m_choice(std::move(choice)), m_progress(std::move(progress)) {}

void UninstallSteps::Run() {
  // Removing everything ignores the printer and driver names in m_choice.
  if (m_choice.bRemoveAll) {
    RemoveAllPrinters();
    return;
  }
  const std::u16string printer = m_choice.printerName;
  const std::u16string driver = m_choice.driverName;
  RemoveOnePrinter(printer, m_choice.sameDriverCount, driver);
}

int UninstallSteps::RemoveAllPrinters() {
  // Progress runs 5, then 20 through 75 inside RunFullRemoval, then 80 and 100.
  m_progress(5);
  RunFullRemoval();
  m_progress(80);
  RemoveProductEntries();
  Sleep(2000);
  DeleteUiDataFile();
  DeleteFaxDataFile();
  Sleep(2000);
  FlagModelDevicesForReinstall();
  m_progress(100);
  Sleep(200);
  return 1;
}

void UninstallSteps::RunPrinterRemovalCommand(const std::u16string& printerName) {
  std::u16string program = setup::SystemFolder() + u"\\rundll32.exe";
  std::u16string name = korla::kernel::QuoteArgument(printerName);
  // The name is wrapped in quotes when QuoteArgument did not start it with one, so /n always gets
  // a single quoted argument.
  if (!name.starts_with(u'"')) name = u"\"" + name + u"\"";
  std::u16string commandLine = u"rundll32.exe printui.dll,PrintUIEntry /dl /n " + name;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // If the process cannot start the step is skipped; otherwise it waits for the process without a
  // time limit.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) return;
  WaitForSingleObject(started.hProcess, INFINITE);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

int UninstallSteps::RemoveOnePrinter(const std::u16string& printerName, int sameDriverCount, const std::u16string& driverName) {
  // Both names are cut to 255 characters.
  const std::u16string printer = printerName.substr(0, 255);
  const std::u16string driver = driverName.substr(0, 255);
  m_progress(5);
  OutputDebugStringW(u"The Prt Name : ");
  OutputDebugStringW(printer.c_str());
  OutputDebugStringW(u"The Drv Name : ");
  OutputDebugStringW(driver.c_str());
  RunPrinterRemovalCommand(printer);
  m_progress(20);
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  // The spooler deletion is tried as well; if the command already removed the printer, the open
  // fails and nothing happens.
  if (OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, &access)) {
    DeletePrinter(handle);
    ClosePrinter(handle);
  }
  m_progress(50);
  Sleep(200);
  for (const ModelRecord& model : m_choice.models) {
    const std::u16string flag = setup::ConfigTextById(setup::paths::kDeviceFlag, model.szName);
    OutputDebugStringW((u"--- my Uninstall model :" + flag).c_str());
    setup::FlagDevicesForReinstall(flag.c_str());
    setup::FlagDevicesForReinstall((flag + u"_Fax").c_str());
    Sleep(80);
  }
  // USB print devices of the driver are deleted only when sameDriverCount is exactly 1 and the
  // model is multifunction.
  if (sameDriverCount == 1 && setup::IsMultiFunctionModel()) setup::DeleteUsbPrintDevices(driver.c_str());
  m_progress(80);
  Sleep(200);
  m_progress(100);
  Sleep(200);
  return 1;
}

void UninstallSteps::RemovePrintersOfModels() {
  DWORD count = 0;
  const std::vector<BYTE> buffer = setup::LocalPrinters(count);
  // No local printers, or a failed enumeration, ends the step.
  if (buffer.empty()) return;
  const auto* infos = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const std::u16string_view driver = korla::text::View(infos[i].pDriverName);
    for (const ModelRecord& model : m_choice.models) {
      const std::u16string fax = setup::ConfigTextById(setup::paths::kFaxModel, model.szName);
      // A printer matches when its driver name equals the model's name or that model's configured
      // fax model name.
      if (driver != model.szName && (fax.empty() || driver != fax)) continue;
      // Printers on ports whose name contains "WSD" go through the printui command first.
      if (korla::text::View(infos[i].pPortName).find(u"WSD") != std::u16string_view::npos)
        RunPrinterRemovalCommand(infos[i].pPrinterName);
      PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE handle = nullptr;
      if (OpenPrinterW(infos[i].pPrinterName, &handle, &access)) {
        OutputDebugStringW(u" ====  DeletePrinter..... ==== ");
        DeletePrinter(handle);
        ClosePrinter(handle);
      }
      // After each matching printer, its driver is deleted together with files no longer in use.
      DeletePrinterDriverExW(nullptr, nullptr, infos[i].pDriverName, kDeletePrinterDriverUnusedFiles, 0);
    }
  }
}

int UninstallSteps::RunFullRemoval() {
  const std::u16string chain = setup::JoinedFolderChain();
  const std::u16string windows = setup::WindowsFolder();
  const std::u16string driverDirectory = setup::DriverDirectory();

  ConfigList processes;
  GetConfigList(setup::paths::kStopProcess, "", processes);
  for (const ConfigEntry& process : processes) {
    TerminateProcessByName(process.szText);
    Sleep(50);
  }
  UINT osId = 0;
  GetOsVersionId(&osId);
  // Driver packages go through DIFx only for OS ids that RemovesDriverPackagesByDifx accepts, and
  // only when the library loads with both exports.
  if (setup::RemovesDriverPackagesByDifx(osId)) {
    if (HMODULE difx = LoadDifx()) {
      UninstallPrinterPackages();
      UninstallFaxPackage();
      UninstallScannerPackages();
      FreeLibrary(difx);
    }
  }
  m_progress(20);

  RemovePrintersOfModels();
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // Devices are uninstalled through newdev only on Windows version 6.2 or later.
  if (GetVersionExW(&version) && (version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2)))
    setup::UninstallDevicesByNewdev();
  m_progress(30);

  const std::u16string model = setup::ConfigText(setup::paths::kModelInfo);
  setup::RemoveOemInfs(model.c_str(), setup::ConfigText(setup::paths::kPrinterInfData).c_str());
  Sleep(200);
  const std::u16string faxModel = setup::ConfigText(setup::paths::kFaxModel);
  const std::u16string faxInf = setup::ConfigText(setup::paths::kFaxInfData);
  // The fax OEM infs are removed only when both the fax model and its inf data are configured.
  if (!faxModel.empty() && !faxInf.empty()) setup::RemoveOemInfs(faxModel.c_str(), faxInf.c_str());

  if (setup::IsMultiFunctionModel()) {
    ConfigList scannerInfs;
    GetConfigList(setup::paths::kScannerOem, "ID", scannerInfs);
    for (const ConfigEntry& inf : scannerInfs) setup::RemoveOemInfs(inf.szAttr, inf.szText);
    setup::DeleteDevices();
    setup::DeleteUsbPrintDevices(u"");
    WCHAR shortcut[1024] = {};
    LoadStringText(IDS_SCAN_TOOL_SHORTCUT, shortcut);
    const std::u16string desktop = KnownFolder(CSIDL_DESKTOPDIRECTORY);
    for (const ModelRecord& each : m_choice.models) {
      // Each shortcut is named "<desktop>\\<string 243> <model>.lnk"; the check below skips it
      // when the desktop is unknown or the path does not fit.
      const std::u16string path = desktop + u"\\" + shortcut + u" " + each.szName + u".lnk";
      if (!desktop.empty() && setup::Fits(path)) DeleteFileW(path.c_str());
      Sleep(10);
    }
    // stisvc is stopped before the copied and TWAIN files are deleted and started again once the
    // driver store folders are gone.
    StopStiService(u"stisvc", 0, 3000);
    OutputDebugStringW(u"pause stisvc sucess");
    Sleep(1000);
    setup::DeleteCopiedFiles();
    setup::DeleteTwainFiles();
  }
  m_progress(40);

  OutputDebugStringW(u"delete PRT files start!");
  setup::UninstallPrintingParts();
  OutputDebugStringW(u"delete PRT files over!");
  DeleteProgramFiles();
  setup::DeleteTreeBelow(KnownFolder(CSIDL_APPDATA), chain, true);
  setup::RemoveUserProfileFolders();
  ConfigList stores;
  GetConfigList(setup::paths::kStoreXp, "ID", stores);
  // Folders strictly below the driver directory; never the directory itself
  // nor one of its version folders, which DeleteFolderTree refuses. A store
  // text names its folder relative to the driver directory ("3\KORLA", as
  // shipped and as earlier installations keep it): appended unchanged it
  // would name a folder beside the directory, so one backslash goes between.
  for (const ConfigEntry& store : stores) setup::DeleteTreeBelow(driverDirectory, setup::JoinLevel(u"", store.szText), false);
  m_progress(50);

  if (setup::IsMultiFunctionModel()) StartStiService(u"stisvc");
  setup::DeleteTreeBelow(windows, chain, true);
  DeleteDriverVersionKeys();
  DeletePrinterKeys();
  DeleteUserProductKey();
  DeletePushScanRunValue();
  using NativeInfoFn = void(WINAPI*)(SYSTEM_INFO*);
  // Looked up at run time; without the export the Wow6432Node clean-up is left out.
  const auto nativeInfo =
      reinterpret_cast<NativeInfoFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(u"kernel32.dll"), "GetNativeSystemInfo")));
  if (nativeInfo && setup::IsMultiFunctionModel()) {
    SYSTEM_INFO info{};
    nativeInfo(&info);
    // Product keys under Wow6432Node are removed only on AMD64 or IA-64 processors.
    if (info.u.s.wProcessorArchitecture == kArchitectureAmd64 || info.u.s.wProcessorArchitecture == kArchitectureIa64)
      setup::DeleteProductRegistryKeys(u"SOFTWARE\\Wow6432Node");
  }
  m_progress(60);

  ConfigList flags;
  GetConfigList(setup::paths::kDeviceFlag, "ID", flags);
  // Every configured device flag is applied to all devices, not only those of the chosen models.
  for (const ConfigEntry& flag : flags) setup::FlagAllDevicesForReinstall(flag.szText);
  setup::DeletePrinterClassKeys();
  setup::DeleteTreeBelow(KnownFolder(CSIDL_PROGRAM_FILES), chain, true);
  m_progress(75);
  // Always returns 0, and RemoveAllPrinters ignores the result.
  return 0;
}
