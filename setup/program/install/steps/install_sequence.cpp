// doInstall: the install sequence the install thread runs, with the product
// keys it writes and the devices it marks for reinstallation.
#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/device_operations.h"
#include "setup/operations/inf_location.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/product_registry.h"
#include "setup/operations/shortcuts.h"
#include "setup/operations/string_text.h"
#include "setup/operations/system_operations.h"
#include "setup/operations/uninstall_entry.h"
#include "setup/program/install/install_page.h"
#include "setup/program/install/main_manage.h"

namespace {

constexpr UINT IDS_CAPTION = 156;
constexpr UINT IDS_NOT_EXIST = 201;
constexpr UINT IDS_COPY_FAILED = 203;
constexpr UINT IDS_STI_SERVICE_MISSING = 248;

}  // namespace

namespace setup {

std::optional<std::u16string> InstallFolder(std::u16string_view programFiles, std::size_t capacity) {
  std::u16string folder(programFiles);
  for (const std::u16string& level : FolderChain()) folder = JoinLevel(folder, level);
  folder += u'\\';
  if (!Fits(folder, capacity)) return std::nullopt;
  return folder;
}

}  // namespace setup

int CDlg_Install::doInstall() {
  CDlg_MainManage& frame = *m_pFrame;
  PostProgress(3);
  WCHAR caption[256] = u"Printer Series";
  LoadStringText(IDS_CAPTION, caption, std::size(caption));

  if (setup::IsMultiFunctionModel() && EnsureStiServiceRunning() == 0) {
    WCHAR text[1024] = u"为了不影响您使用扫描功能，请在安装“桌面体验”功能，并开启WIA服务后再安装扫描仪驱动";
    LoadStringText(IDS_STI_SERVICE_MISSING, text);
    ExitWithMessage(text, caption, MB_OK);
  }
  if (!PrinterInfExists()) ExitForMissingFile(setup::ConfigTextById(setup::paths::kInfInPackage, u"PRINTER"));
  if (CopyPackageFiles() != 1) {
    // Nothing after the copy can run: the process ends as on any fatal failure.
    WCHAR text[1024] = u"Fail to copy files.";
    LoadStringText(IDS_COPY_FAILED, text);
    ExitWithMessage(text, caption, MB_OK);
  }
  WriteProductKeys();
  PostProgress(30);

  if (setup::IsWindows7OrLater()) {
    InstallScannerByDifx();
  } else {
    InstallScannerByInf();
  }
  StartPushScanMonitor();

  const bool usb = frame.m_nConnection == CONNECTION_USB;
  if (setup::IsWindows7OrLater()) {
    if (usb) {
      InstallDriverPackages();
      InstallUsbFaxByDifx();
    } else {
      InstallPrintingComponents();
      InstallWebServerDevice();
      CreateNetworkFaxPrinters();
    }
  } else {
    InstallPrintingComponents();
    if (usb) {
      InstallUsbFaxByInf();
    } else {
      CreateNetworkFaxPrinters();
    }
  }
  Sleep(100);
  MarkDevicesForReinstall();
  PostProgress(95);
  SetNewDefaultPrinter();
  WriteUninstallEntry(frame.m_szModel, frame.m_szLanguage);
  CreateProgramShortcuts(frame.m_szModel, frame.m_szProgramFiles, frame.m_szLanguage);
  PostProgress(100);
  Sleep(150);
  ::PostMessageW(m_hWnd, WM_INSTALL_PROGRESS, kInstallFinished, 0);
  return 1;
}

void CDlg_Install::ExitForMissingFile(std::u16string_view configuredPath) {
  WCHAR notExist[1024] = u"donot exist";
  LoadStringText(IDS_NOT_EXIST, notExist);
  const std::u16string text = std::u16string(setup::FileNamePart(configuredPath)) + notExist;
  ExitWithMessage(text.c_str(), g_szTitle, MB_OK | MB_ICONWARNING);
}

void CDlg_Install::WriteProductKeys() {
  const CDlg_MainManage& frame = *m_pFrame;
  const std::u16string ip = frame.m_chosenPrinters.empty() ? u"" : std::u16string(frame.m_chosenPrinters.front().szAddress);
  WCHAR ipTime[16];
  wsprintfW(ipTime, u"%d", static_cast<int>(GetTickCount()));
  WriteProductRegistry(frame.m_szModel, frame.m_szLanguage, frame.m_szSuffix, ip.c_str(), ipTime);
  const std::u16string fax = setup::ConfigTextById(setup::paths::kFaxModel, frame.m_szModel);
  OutputDebugStringW(u"***write fax in regedit");
  if (!fax.empty()) WriteProductRegistry(fax.c_str(), frame.m_szLanguage, frame.m_szSuffix, ip.c_str(), ipTime);
  for (const ModelRecord& model : frame.m_models)
    WriteProductRegistry(model.szName, frame.m_szLanguage, frame.m_szSuffix, ip.c_str(), ipTime);
}

void CDlg_Install::MarkDevicesForReinstall() {
  const CDlg_MainManage& frame = *m_pFrame;
  const bool everyModel = setup::IsWindows7OrLater() && frame.m_nConnection == CONNECTION_NETWORK;
  for (const ModelRecord& model : frame.m_models) {
    if (!everyModel && std::u16string_view(model.szName) == std::u16string_view(frame.m_szModel)) continue;
    WCHAR flag[1024] = {};
    if (!GetConfigTextById(setup::paths::kDeviceFlag, model.szName, flag)) continue;
    const std::u16string heading = everyModel ? u"--- my model usbprint:" : u"--- my model usbprint in doInstall:";
    OutputDebugStringW((heading + flag).c_str());
    setup::FlagDevicesForReinstall(flag);
    setup::FlagDevicesForReinstall((std::u16string(flag) + u"_Fax").c_str());
  }
}
