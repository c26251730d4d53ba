// CDlg_MainManage: the installer's main frame (template 138), which owns the
// run's state and shows one page at a time, each page taking the frame's
// client area to its size.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "setup/program/install/installer_frame.h"
#include "setup/program/shared/window_messages.h"

enum PageState : int {
  STATE_USB_ONLY = 0,
  STATE_CHOOSE = 1,
  STATE_SEARCHING = 2,
  STATE_PRINTER_LIST = 3,
  STATE_INSTALLING = 4,
  STATE_COMPLETE = 5,
};

inline constexpr UINT IDD_MAIN_MANAGE = 138;

class COnlyUsbInsatllDlg;
class CDlg_InstallForAll;
class CDlg_Install;
class CDlg_InstallComplete;
class CDlg_Agreement;
class CDlg_SearchNetPrint;
class CDlg_NetPrintInfo;

class CDlg_MainManage : public CInstallerFrame {
 public:
  // Builds the run's state: configuration, languages, the run's language and
  // its language module. A missing configuration ends the process.
  CDlg_MainManage(CWnd* parent, LPCWSTR languageKey);
  ~CDlg_MainManage() override;

  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnInitDialog() override;

  // Page switches; each ends with ShowChildPage. The search and install
  // pages grey the Close command, the printer list and finished pages enable it.
  void ShowFirstPage();
  void ShowChoicePage() override;
  void ShowSearchPage() override;
  void ShowPrinterListPage() override;
  void ShowInstallPage() override;
  void ShowCompletePage() override;
  void ShowChildPage(CDialog* page) override;

  InstallChoice InstallChoiceMade() const override;
  int InstallForUsb() override;
  void SearchNetworkPrinters() override;
  int RelaunchWithLanguage(LPCWSTR languageKey) override;

  // Checks of the environment (when the frame opens) and of the package and
  // disk (before an install); each shows its own message.
  int CheckEnvironment();
  int CheckInstallPrerequisites() override;
  int CheckDiskSpace();
  void OpenUserGuide() override;
  // Nothing when the licence file cannot be read.
  void ShowLicence() override;

  COnlyUsbInsatllDlg* m_pOnlyUsbPage = nullptr;
  CDlg_InstallForAll* m_pInstallForAllPage = nullptr;
  CDlg_Install* m_pInstallPage = nullptr;
  CDlg_InstallComplete* m_pCompletePage = nullptr;
  CDlg_Agreement* m_pAgreement = nullptr;
  CDlg_SearchNetPrint* m_pSearchPage = nullptr;
  CDlg_NetPrintInfo* m_pPrinterListPage = nullptr;
  int m_nState = STATE_CHOOSE;
  WCHAR m_szSuffix[256] = {};
  WCHAR m_szProgramFiles[260] = {};
  WCHAR m_szUsbPort[260] = {};
  WCHAR m_szFaxPort[260] = {};

 protected:
  void OnClose();
  BOOL OnDeviceChange(UINT eventType, DWORD_PTR data);
  void OnExitSizeMove();
  DECLARE_MESSAGE_MAP()

 private:
  // Loads the picture and language modules of m_szLanguage; 1 when the
  // language module is the resource module now.
  int LoadLanguageDll();
  // Resizes the frame so that its client area has the page's size.
  void FitToPage(CWnd* page);
  // The printer's USB port and, when given, its fax interface's.
  void TakeUsbPorts(LPCWSTR port, LPCWSTR faxPort);
};
