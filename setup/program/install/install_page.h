// CDlg_Install: the page shown while the package is installed (template
// 133). Its initialisation starts the install thread, which runs doInstall,
// and a thread that closes the system's new-hardware wizard windows; the
// progress bar creeps forward on a timer and jumps to the values the
// sequence posts. The finished message joins both threads and moves the
// frame on to the finished page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/difx/difxapi.h"
#include "setup/operations/setup_config.h"
#include "setup/program/shared/model_roads.h"
#include "setup/program/shared/setup_page.h"

inline constexpr UINT IDD_INSTALL = 133;

// WM_INSTALL_PROGRESS's wParam on the install page.
inline constexpr WPARAM kInstallProgress = 1;  // lParam: percent
inline constexpr WPARAM kInstallFinished = 2;

class CDlg_Install : public CSetupPage {
 public:
  explicit CDlg_Install(CDlg_MainManage* frame);
  ~CDlg_Install() override;

  // The whole installation; 1 when it ran to its end, 0 when the package
  // copy failed. Ends the process on a fatal precondition.
  int doInstall();
  void WriteProductKeys();
  // Step 12: devices of the other models (every model on the Windows 7
  // network road) flagged for reinstallation, with their fax devices.
  void MarkDevicesForReinstall();

  // The package copy and its two copies outside the install folder.
  int CopyPackageFiles();
  void CopyTwainFiles();
  void CopyProgramFiles();

  // Language monitor, driver, print processor, ports and printers through
  // the spooler, and the printer INF staged.
  void InstallPrintingComponents();
  void StartPushScanMonitor();
  void SetNewDefaultPrinter();

  // Driver packages through the package's DIFx library.
  HMODULE LoadDifxLibrary();
  // Pre-installs, pauses and installs one package with the loaded entry
  // points; the install's result.
  DWORD InstallPackageByDifx(const std::u16string& infPath, DWORD pauseMs);
  // Every configured package; the install ends as failed (exit code 1)
  // when the DIFx library cannot be loaded, as no driver would be installed.
  void InstallDriverPackages();

  void InstallScannerByDifx();
  void InstallScannerByInf();
  void CreateScanAppShortcut(const std::u16string& installFolder);

  int InstallUsbFaxByInf();
  void InstallUsbFaxByDifx();
  void InstallWebServerDevice();
  void CreateNetworkFaxPrinters();

  // The frame whose run state the sequence reads.

  DriverPackagePreinstallFn m_pfnPreinstallPrinterByDifx = nullptr;
  DriverPackageInstallFn m_pfnInstallPrinterByDifx = nullptr;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  LRESULT OnInstallProgress(WPARAM kind, LPARAM percent);
  DECLARE_MESSAGE_MAP()

 private:
  void PostProgress(int percent);
  // A fatal message owned by the page, then the process ends with exit code 1.
  [[noreturn]] void ExitWithMessage(LPCWSTR text, LPCWSTR caption, UINT type);
  // The fatal message of a package file that is not there: its file name
  // followed by string 201.
  [[noreturn]] void ExitForMissingFile(std::u16string_view configuredPath);

  HANDLE m_hInstallThread = nullptr;
  HANDLE m_hCloserThread = nullptr;
  CProgressCtrl m_progressBar;
  UINT_PTR m_nTimer = 0;
  int m_nProgress = 0;
};

DWORD WINAPI InstallThreadProc(LPVOID page);
DWORD WINAPI CloseHardwareWizardProc(LPVOID page);

namespace setup {

// DIFx is loaded from the install folder when that folder and its name fit
// this buffer; the package steps that then join paths to the same folder rely
// on it fitting.
inline constexpr std::size_t kDifxPathCapacity = 130;

// The bar after one tick of the 4500 ms timer: +3 below 20, +2 below 60,
// +1 below 95, never past 95 by itself.
int TimerProgress(int shown);
// The bar after a posted percentage: it only rises.
int PostedProgress(int shown, int posted);

// The dependent files of a driver record: the "#"-separated names as a
// list of NUL-terminated names ended by an empty one.
std::u16string DependentFileList(std::u16string_view text);
// Whether a chosen printer's address fits the port record's host address
// (48 characters); longer ones are passed over, never cut.
bool NetworkAddressFits(std::u16string_view address);
// A fax printer's name: the fax name and the last five characters of the
// chosen printer's name (" 0003").
std::u16string FaxPrinterName(std::u16string_view faxName, std::u16string_view chosenName);
// Keeps the first entry of every text, in order.
void RemoveDuplicateEntries(ConfigList& list);
// The scan application's folder: after the leading run of its first
// character, up to the next backslash ("" without one).
std::u16string ScanAppFolderName(std::u16string_view appText);
// The title of the new-hardware wizard windows in a user-interface language.
std::u16string HardwareWizardTitle(std::u16string_view uiLanguage);

// The install folder with a trailing backslash: Program Files and each level
// of the folder chain; nullopt when it does not fit `capacity` characters
// with its terminator.
std::optional<std::u16string> InstallFolder(std::u16string_view programFiles, std::size_t capacity);

}  // namespace setup
