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
#include "setup/program/install/steps/install_sequence.h"
#include "setup/program/shared/model_roads.h"

namespace {

// String-table ids. The WCHAR buffers initialised below keep their built-in text when a string
// cannot be loaded.
constexpr UINT IDS_CAPTION = 156;
constexpr UINT IDS_COPY_FAILED = 203;
constexpr UINT IDS_STI_SERVICE_MISSING = 248;

}  // namespace

// The choice is moved in and then only read. The report is held by reference, so the page must
// outlive the sequence.
InstallSequence::InstallSequence(InstallChoice choice, InstallReport& report) : m_choice(std::move(choice)), m_report(report) {}

int InstallSequence::doInstall() {
  m_report.PostProgress(3);
  WCHAR caption[256] = u"Printer Series";
  LoadStringText(IDS_CAPTION, caption, std::size(caption));

  // On a multi-function model, a report of 0 from the scan service check ends the process before
  // any file is copied.
  if (setup::IsMultiFunctionModel() && EnsureStiServiceRunning() == 0) {
    WCHAR text[1024] = u"为了不影响您使用扫描功能，请在安装“桌面体验”功能，并开启WIA服务后再安装扫描仪驱动";
    LoadStringText(IDS_STI_SERVICE_MISSING, text);
    m_report.ExitWithMessage(text, caption, MB_OK);
  }
  if (!PrinterInfExists()) ExitForMissingFile(setup::ConfigTextById(setup::paths::kInfInPackage, u"PRINTER"));
  // Any copy result other than 1 is fatal. doInstall therefore returns only after the whole
  // sequence, and always with 1.
  if (CopyPackageFiles() != 1) {
    // Nothing after the copy can run: the process ends as on any fatal failure.
    WCHAR text[1024] = u"Fail to copy files.";
    LoadStringText(IDS_COPY_FAILED, text);
    m_report.ExitWithMessage(text, caption, MB_OK);
  }
  // Keys are written before the drivers, with the address of the first chosen network printer, or
  // empty on USB.
  WriteProductKeys();
  m_report.PostProgress(30);

  if (setup::IsWindows7OrLater()) {
    InstallScannerByDifx();
  } else {
    InstallScannerByInf();
  }
  StartPushScanMonitor();

  // Windows 7 or later over USB installs DIFx driver packages and the DIFx fax. Over a network it
  // uses the spooler components, the web-server device and network fax printers. Earlier systems
  // always use the spooler, then the INF fax over USB or the network fax printers.
  const bool usb = m_choice.connection == CONNECTION_USB;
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
  // Runs after every road, so devices of the other models attached now get their drivers through
  // plug and play.
  MarkDevicesForReinstall();
  m_report.PostProgress(95);
  SetNewDefaultPrinter();
  WriteUninstallEntry(m_choice.model.c_str(), m_choice.language.c_str());
  CreateProgramShortcuts(m_choice.model.c_str(), m_choice.programFiles.c_str(), m_choice.language.c_str());
  m_report.PostProgress(100);
  Sleep(150);
  m_report.PostFinished();
  return 1;
}


// The same tick-count text is written for the chosen model, its fax model when configured and each
// model in the list.
void InstallSequence::WriteProductKeys() {
  const std::u16string ip = m_choice.chosenPrinters.empty() ? u"" : std::u16string(m_choice.chosenPrinters.front().szAddress);
  WCHAR ipTime[16];
  wsprintfW(ipTime, u"%d", static_cast<int>(GetTickCount()));
  WriteProductRegistry(m_choice.model.c_str(), m_choice.language.c_str(), m_choice.suffix.c_str(), ip.c_str(), ipTime);
  const std::u16string fax = setup::ConfigTextById(setup::paths::kFaxModel, m_choice.model);
  OutputDebugStringW(u"***write fax in regedit");
  if (!fax.empty()) WriteProductRegistry(fax.c_str(), m_choice.language.c_str(), m_choice.suffix.c_str(), ip.c_str(), ipTime);
  for (const ModelRecord& model : m_choice.models)
    WriteProductRegistry(model.szName, m_choice.language.c_str(), m_choice.suffix.c_str(), ip.c_str(), ipTime);
}

void InstallSequence::MarkDevicesForReinstall() {
  // On the Windows 7 network road, the chosen model's devices are flagged too. Everywhere else
  // they are skipped, because the driver steps above handled them.
  const bool everyModel = setup::IsWindows7OrLater() && m_choice.connection == CONNECTION_NETWORK;
  for (const ModelRecord& model : m_choice.models) {
    if (!everyModel && std::u16string_view(model.szName) == std::u16string_view(m_choice.model)) continue;
    WCHAR flag[1024] = {};
    // Models with no configured device flag are skipped. Each flag found is marked twice, as
    // itself and with "_Fax" appended (flag "X" also marks "X_Fax").
    if (!GetConfigTextById(setup::paths::kDeviceFlag, model.szName, flag)) continue;
    const std::u16string heading = everyModel ? u"--- my model usbprint:" : u"--- my model usbprint in doInstall:";
    OutputDebugStringW((heading + flag).c_str());
    setup::FlagDevicesForReinstall(flag);
    setup::FlagDevicesForReinstall((std::u16string(flag) + u"_Fax").c_str());
  }
}
