/*
 * Runs the installer's main frame. The constructor picks the run's language and loads its modules,
 * and OnInitDialog checks the environment and then shows the first page. Each Show*Page method
 * sets m_nState, greys or enables Close and passes its page through CreatePage and ShowChildPage,
 * which first fits the frame to the page. m_nState decides whether Close, a language relaunch, the
 * Wi-Fi message and device changes have any effect. USB ports are read for the first page, on
 * device changes while the choice page shows, and again when a USB install starts.
 * InstallChoiceMade packs the collected facts for the install sequence.
 */
#include "setup/program/install/main_manage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/inf_location.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/operations/usb_ports.h"
#include "setup/program/install/agreement.h"
#include "setup/program/install/install_complete.h"
#include "setup/program/install/install_for_all.h"
#include "setup/program/install/install_page.h"
#include "setup/program/install/installer_checks.h"
#include "setup/program/install/usb_only_install.h"
#include "setup/program/network/net_print_info.h"
#include "setup/program/network/search_net_print.h"

namespace {

constexpr UINT IDS_CONFIRM_EXIT = 157;
constexpr UINT IDS_CONTINUE_WITHOUT_PRINTER = 197;
constexpr UINT kDevNodesChanged = 7;  // DBT_DEVNODES_CHANGED
// Units copied for the model name and USB port, fewer than the 260 those buffers hold.
constexpr std::size_t kModelCapacity = 200;

// Printer and fax interfaces found on USB, kept together so a printer's port can be paired with a
// fax port.
struct UsbPorts {
  std::vector<setup::PrinterPortRecord> printers;
  std::vector<setup::FaxPortRecord> faxes;
};

// One FindUsbPorts call fills both lists.
UsbPorts FindAttachedPrinters() {
  UsbPorts ports;
  setup::FindUsbPorts(&ports.printers, &ports.faxes);
  return ports;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_MainManage, CInstallerFrame)
ON_WM_CLOSE()
ON_WM_DEVICECHANGE()
ON_WM_EXITSIZEMOVE()
END_MESSAGE_MAP()

CDlg_MainManage::CDlg_MainManage(CWnd* parent, LPCWSTR languageKey) : CInstallerFrame(IDD_MAIN_MANAGE, parent) {
  // The language list is built first because the run's language is chosen from it; installedBefore
  // later makes FillLanguageList lock the list.
  m_languages = BuildLanguageList();
  bool installedBefore = false;
  const std::u16string language = ChooseRunLanguage(korla::text::View(languageKey), m_languages, installedBefore);
  korla::text::CopyTruncated(language, m_szLanguage, std::size(m_szLanguage));
  m_bInstalledBefore = installedBefore ? 1 : 0;
  // The language module becomes MFC's resource handle, so it must be loaded before pages and
  // strings are loaded from it.
  LoadLanguageDll();
}

CDlg_MainManage::~CDlg_MainManage() {
  delete m_pOnlyUsbPage;
  delete m_pInstallForAllPage;
  delete m_pInstallPage;
  delete m_pCompletePage;
  delete m_pAgreement;
  delete m_pSearchPage;
  delete m_pPrinterListPage;
}

int CDlg_MainManage::LoadLanguageDll() {
  WCHAR path[1024] = {};
  GetLanguageDllPath(path, m_szLanguage, std::size(path));
  // Modules loaded earlier are released before the new ones load.
  FreeLanguageModules();
  // A picture module failure returns 0 before the language module is tried.
  if (!LoadPictureDll()) return 0;
  // An empty path skips LoadLibraryW and counts as a failure.
  m_hLangDll = path[0] ? LoadLibraryW(path) : nullptr;
  if (!m_hLangDll) return 0;
  AfxSetResourceHandle(m_hLangDll);
  return 1;
}

BOOL CDlg_MainManage::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // A failed check ends the frame before any page shows; CheckEnvironment has already shown its
  // message.
  if (!CheckEnvironment()) {
    EndDialog(IDOK);
    return TRUE;
  }
  SetWindowText(g_szTitle);
  // The Program Files folder is stored for InstallChoiceMade.
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, m_szProgramFiles);
  ShowFirstPage();
  korla::text::CopyTruncated(GetLanguageSuffix(m_szLanguage), m_szSuffix, std::size(m_szSuffix));
  SetForegroundWindow();
  return TRUE;
}

BOOL CDlg_MainManage::PreTranslateMessage(MSG* message) {
  // The Wi-Fi program finished: on to the search, from the choice page only.
  if (message->message == WM_WIFI_FINISHED && m_nState == STATE_CHOOSE && m_pInstallForAllPage) {
    // Hidden here because page switches leave hiding the asking page to the caller.
    m_pInstallForAllPage->ShowWindow(SW_HIDE);
    ShowSearchPage();
  }
  return CInstallerFrame::PreTranslateMessage(message);
}

// The port gets kModelCapacity units; a null fax port leaves the fax port taken earlier in place.
void CDlg_MainManage::TakeUsbPorts(LPCWSTR port, LPCWSTR faxPort) {
  korla::text::CopyTruncated(korla::text::View(port), m_szUsbPort, kModelCapacity);
  if (faxPort) korla::text::CopyTruncated(korla::text::View(faxPort), m_szFaxPort, std::size(m_szFaxPort));
}

void CDlg_MainManage::ShowFirstPage() {
  const UsbPorts ports = FindAttachedPrinters();
  m_models = BuildModelList();
  const auto& printers = ports.printers;
  const LPCWSTR firstFax = ports.faxes.empty() ? nullptr : ports.faxes.front().szPort;
  // Exactly one attached printer of a model IsModelType1 accepts goes straight to the USB-only
  // page with its model and ports; two printers, or one of another type, go to the choice page.
  if (printers.size() == 1 && IsModelType1(printers.front().szName, m_models)) {
    m_nState = STATE_USB_ONLY;
    korla::text::CopyTruncated(korla::text::View(printers.front().szName), m_szModel, kModelCapacity);
    TakeUsbPorts(printers.front().szPort, firstFax);
    ShowChildPage(CreatePage(m_pOnlyUsbPage));
    return;
  }
  ShowChoicePage();
  // When every attached printer bears the first one's name, that model is preselected and the
  // first printer's ports taken; no printer or mixed models leave the choice page unselected.
  const bool oneModel = !printers.empty() && std::all_of(printers.begin(), printers.end(), [&](const setup::PrinterPortRecord& printer) {
    return std::u16string_view(printer.szName) == std::u16string_view(printers.front().szName);
  });
  if (!oneModel) return;
  m_pInstallForAllPage->SendMessage(WM_SELECT_MODEL, 0, reinterpret_cast<LPARAM>(printers.front().szName));
  TakeUsbPorts(printers.front().szPort, firstFax);
}

void CDlg_MainManage::ShowChoicePage() {
  m_nState = STATE_CHOOSE;
  ShowChildPage(CreatePage(m_pInstallForAllPage));
}

void CDlg_MainManage::ShowSearchPage() {
  // The search page always means a network install.
  m_nConnection = CONNECTION_NETWORK;
  m_nState = STATE_SEARCHING;
  EnableCloseCommand(false);
  ShowChildPage(CreatePage(m_pSearchPage));
}

void CDlg_MainManage::ShowPrinterListPage() {
  m_nState = STATE_PRINTER_LIST;
  EnableCloseCommand(true);
  ShowChildPage(CreatePage(m_pPrinterListPage));
}

void CDlg_MainManage::ShowInstallPage() {
  m_nState = STATE_INSTALLING;
  EnableCloseCommand(false);
  WCHAR install[1024];
  wsprintfW(install, u"install: model %s connection %d found %d port %s fax %s", m_szModel, m_nConnection, m_bUsbPrinterFound,
            m_szUsbPort, m_szFaxPort);
  OutputDebugStringW(install);
  // Each chosen printer is logged with its third text as the port, the text that names its TCP/IP
  // port when the configuration asks for one.
  for (const setup::FoundPrinterRecord& printer : m_chosenPrinters) {
    wsprintfW(install, u"install: printer %s address %s port %s", printer.szModel, printer.szAddress, printer.szPrinterName);
    OutputDebugStringW(install);
  }
  // Creating the page starts the installation.
  ShowChildPage(CreatePage(m_pInstallPage));
}

void CDlg_MainManage::ShowCompletePage() {
  m_nState = STATE_COMPLETE;
  EnableCloseCommand(true);
  ShowChildPage(CreatePage(m_pCompletePage));
}

InstallChoice CDlg_MainManage::InstallChoiceMade() const {
  return InstallChoice{m_szLanguage, m_szSuffix, m_szProgramFiles, m_szModel, m_szUsbPort, m_nConnection, m_bUsbPrinterFound != 0,
                       m_models, m_chosenPrinters};
}

int CDlg_MainManage::InstallForUsb() {
  // The chosen model's own printer and fax interface, not the first device attached.
  const UsbPorts ports = FindAttachedPrinters();
  const auto printer = std::find_if(ports.printers.begin(), ports.printers.end(), [&](const setup::PrinterPortRecord& record) {
    return std::u16string_view(record.szName) == std::u16string_view(m_szModel);
  });
  // Found means a printer whose name equals m_szModel exactly.
  m_bUsbPrinterFound = printer != ports.printers.end() ? 1 : 0;
  if (m_bUsbPrinterFound) {
    const auto fax = std::find_if(ports.faxes.begin(), ports.faxes.end(), [&](const setup::FaxPortRecord& record) {
      return std::u16string_view(record.szModel) == std::u16string_view(m_szModel);
    });
    // A matched printer with no fax interface of the same model sets an empty fax port, replacing
    // one taken earlier.
    TakeUsbPorts(printer->szPort, fax != ports.faxes.end() ? fax->szPort : u"");
  } else if (ShowStringMessage(IDS_CONTINUE_WITHOUT_PRINTER, MB_YESNO) != IDYES) {
    return 0;
  }
  m_nConnection = CONNECTION_USB;
  ShowInstallPage();
  return 1;
}

void CDlg_MainManage::ShowLicence() {
  const std::u16string path = setup::ProgramFolder() + setup::ConfigTextById(setup::paths::kLicence, m_szLanguage);
  std::u16string text(kLicenceCapacity, u'\0');
  // A path over 1023 units or an unreadable file leaves without a message.
  if (path.size() > 1023 || ReadTextFile(path.c_str(), text.data()) != 0) return;
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  // The licence window is made once and reused, its text replaced each time.
  if (!m_pAgreement) m_pAgreement = new CDlg_Agreement(this);
  m_pAgreement->m_licence = std::move(text);
  m_pAgreement->DoModal();
}

void CDlg_MainManage::FitToPage(CWnd* page) {
  RECT pageClient{};
  RECT frameClient{};
  ::GetClientRect(page->m_hWnd, &pageClient);
  ::GetClientRect(m_hWnd, &frameClient);
  // GetClientRect's origin is 0,0, so right and bottom are the sizes; equal sizes need no resize.
  if (pageClient.right == frameClient.right && pageClient.bottom == frameClient.bottom) return;
  ::AdjustWindowRectEx(&pageClient, static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, pageClient.right - pageClient.left, pageClient.bottom - pageClient.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void CDlg_MainManage::ShowChildPage(CDialog* page) {
  // Fitting comes first so the page appears in a frame already its size.
  FitToPage(page);
  CSetupFrame::ShowChildPage(page);
}

int CDlg_MainManage::RelaunchWithLanguage(LPCWSTR languageKey) {
  // Only the USB-only and choice pages allow a relaunch; a null or empty key also returns 0.
  if (!languageKey || !languageKey[0] || (m_nState != STATE_USB_ONLY && m_nState != STATE_CHOOSE)) return 0;
  WCHAR program[1024] = {};
  GetModuleFileNameW(nullptr, program, static_cast<DWORD>(std::size(program)));
  // The new instance gets this program's own path, quoted, and the language key on its command
  // line.
  std::u16string commandLine = u"\"" + std::u16string(program) + u"\" -install -Languange " + std::u16string(languageKey) + u" ";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started{};
  // The process and thread handles are closed at once; the frame ends whether or not the process
  // started.
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  EndDialog(IDOK);
  return 1;
}

void CDlg_MainManage::OnClose() {
  // Close is refused in the two states whose pages grey the Close command.
  if (m_nState == STATE_SEARCHING || m_nState == STATE_INSTALLING) {
    OutputDebugStringW(u"now cannot exit");
    return;
  }
  // On the finished page it closes without asking; elsewhere Cancel keeps the frame open.
  if (m_nState != STATE_COMPLETE && ShowStringMessage(IDS_CONFIRM_EXIT, MB_OKCANCEL) == IDCANCEL) return;
  CDialog::OnClose();
}

BOOL CDlg_MainManage::OnDeviceChange(UINT eventType, DWORD_PTR) {
  WCHAR text[64];
  wsprintfW(text, u"nEventType %x", eventType);
  OutputDebugStringW(text);
  // Only a device-node change while the choice page is visible rechecks USB.
  if (eventType != kDevNodesChanged || m_nState != STATE_CHOOSE || !m_pInstallForAllPage ||
      !m_pInstallForAllPage->IsWindowVisible())
    return TRUE;
  const UsbPorts ports = FindAttachedPrinters();
  if (ports.printers.empty()) {
    // With no printer attached the model list is re-enabled; otherwise the first printer's model
    // is selected and its ports taken.
    m_pInstallForAllPage->GetDlgItem(IDC_MODEL_LIST)->EnableWindow(TRUE);
    return TRUE;
  }
  m_pInstallForAllPage->SendMessage(WM_SELECT_MODEL, 0, reinterpret_cast<LPARAM>(ports.printers.front().szName));
  TakeUsbPorts(ports.printers.front().szPort, ports.faxes.empty() ? nullptr : ports.faxes.front().szPort);
  return TRUE;
}

void CDlg_MainManage::OnExitSizeMove() {
  CDialog::OnExitSizeMove();
  OutputDebugStringW(u"OnExitSizeMove");
  // After the user moves or sizes the frame on the printer list page, the frame is fitted back to
  // that page.
  if (m_nState == STATE_PRINTER_LIST && m_pPrinterListPage) FitToPage(m_pPrinterListPage);
}
