/*
 * The install choice page. It fills the language and model lists and shows the connection options
 * the selected model allows. On Install it copies the model name into the frame and checks
 * prerequisites. It then branches on the chosen radio button: the network search page, the Wi-Fi
 * program run modally, or the frame's USB install.
 */
#include "setup/program/install/install_for_all.h"

#include <string>

#include "platform/kernel/command_line.h"
#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/program/shared/control_texts.h"
#include "setup/program/shared/key_filter.h"
#include "setup/program/shared/window_messages.h"
#include "setup/program/install/installer_frame.h"

namespace {

constexpr int kTransparentTexts[] = {1039, 1040, 1041, 1034, 1033, 1032};

constexpr int IDC_LANGUAGE = 1000;
constexpr int IDC_MODEL = IDC_MODEL_LIST;
constexpr int IDC_USB = 1011;
constexpr int IDC_NETWORK = 1012;
constexpr int IDC_NEW_NETWORK = 1013;
constexpr int IDC_USER_GUIDE = 1008;
constexpr int IDC_AGREE = 1003;
constexpr int IDC_LICENCE = 1042;
constexpr int IDC_INSTALL = 1005;
constexpr UINT IDB_CHOICE_BACKGROUND = 148;

// The three options: radio button, text and picture, with the picture's bitmap.
struct Option {
  int radio;
  int text;
  int picture;
  UINT bitmap;
};
// The order must match ConnectionChoice and the `shown` array in UpdateOptions. DDX_Radio gives
// the 0-based index of the checked button in the group starting at IDC_USB, so index 0 is USB, 1
// network and 2 new network.
constexpr Option kOptions[] = {{IDC_USB, 1034, 1036, 145}, {IDC_NETWORK, 1033, 1037, 144}, {IDC_NEW_NETWORK, 1032, 1038, 146}};

constexpr ControlText kTexts[] = {{1039, 167}, {1040, 163}, {1041, 224}, {1011, 225}, {1034, 226}, {1012, 227},
                                  {1033, 228}, {1013, 229}, {1032, 230}, {1008, 184}, {1042, 179}, {1005, 165}};

enum ConnectionChoice { kChooseUsb = 0, kChooseNetwork = 1, kChooseNewNetwork = 2 };

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_InstallForAll, CInstallerPage)
ON_BN_CLICKED(IDC_INSTALL, &CDlg_InstallForAll::OnInstall)
ON_BN_CLICKED(IDC_AGREE, &CDlg_InstallForAll::OnAgreementClicked)
ON_CBN_SELCHANGE(IDC_LANGUAGE, &CDlg_InstallForAll::OnLanguageChange)
ON_CBN_SELCHANGE(IDC_MODEL, &CDlg_InstallForAll::OnModelChange)
ON_MESSAGE(WM_SELECT_MODEL, &CDlg_InstallForAll::OnSelectModel)
ON_NOTIFY(NM_CLICK, IDC_USER_GUIDE, &CInstallerPage::OnUserGuide)
ON_NOTIFY(NM_CLICK, IDC_LICENCE, &CInstallerPage::OnLicence)
END_MESSAGE_MAP()

CDlg_InstallForAll::CDlg_InstallForAll(CInstallerFrame* frame)
    : CInstallerPage(IDD_INSTALL_FOR_ALL, frame, IDB_CHOICE_BACKGROUND, setup::kChoicePageKeys) {}

void CDlg_InstallForAll::DoDataExchange(CDataExchange* dx) {
  CInstallerPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_LANGUAGE, m_languageList);
  DDX_Control(dx, IDC_MODEL, m_modelList);
  DDX_Control(dx, IDC_INSTALL, m_installButton);
  ExchangeTransparentTexts(dx, kTransparentTexts);
  // Reads or writes m_nConnection as that group index, in the direction UpdateData chooses.
  DDX_Radio(dx, IDC_USB, m_nConnection);
}

BOOL CDlg_InstallForAll::OnInitDialog() {
  CInstallerPage::OnInitDialog();
  // The option pictures come from the picture DLL when the frame uses one and has it loaded;
  // otherwise they come from the current resource module.
  const HINSTANCE languageModule = AfxGetResourceHandle();
  if (m_pFrame->m_bUsePictureDll && m_pFrame->m_hPictureDll) AfxSetResourceHandle(m_pFrame->m_hPictureDll);
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    m_pictures[i] = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kOptions[i].bitmap));
    SendDlgItemMessageW(m_hWnd, kOptions[i].picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_pictures[i]));
  }
  // The original module is restored so that LoadPageBitmaps and every later resource load do not
  // read from the picture DLL.
  AfxSetResourceHandle(languageModule);
  LoadPageBitmaps(&m_installButton);

  m_nLanguageIndex = FillLanguageList(m_languageList);
  for (const ModelRecord& model : m_pFrame->m_models) m_modelList.AddString(model.szName);
  // With an empty model list this selection fails. UpdateOptions then reads an empty name that
  // matches no record and shows all three options.
  m_modelList.SetCurSel(0);
  m_nModelIndex = 0;
  UpdateOptions();
  SetControlTexts(*this, kTexts);
  ::CheckDlgButton(m_hWnd, IDC_AGREE, BST_CHECKED);
  return TRUE;
}

// Options are found by the model's display text. The first record with that name whose type is "1"
// hides network and new network; type "2" hides only new network. Any other type keeps the search
// going. For example, a single record of type "3" leaves all three options shown.
void CDlg_InstallForAll::UpdateOptions() {
  WCHAR model[256] = {};
  GetDlgItemTextW(m_hWnd, IDC_MODEL, model, 256);
  bool network = true;
  bool newNetwork = true;
  for (const ModelRecord& record : m_pFrame->m_models) {
    if (std::u16string_view(record.szName) != std::u16string_view(model)) continue;
    const std::u16string_view type = record.szType;
    if (type == std::u16string_view(u"1")) {
      network = newNetwork = false;
      break;
    }
    if (type == std::u16string_view(u"2")) {
      newNetwork = false;
      break;
    }
  }
  const bool shown[] = {true, network, newNetwork};
  for (std::size_t i = 0; i < std::size(kOptions); ++i)
    for (int id : {kOptions[i].radio, kOptions[i].text, kOptions[i].picture})
      ::ShowWindow(::GetDlgItem(m_hWnd, id), shown[i] ? SW_SHOW : SW_HIDE);
  // Resetting to USB on every change means a hidden option can never stay selected.
  // UpdateData(FALSE) then pushes the choice to the radio buttons.
  m_nConnection = kChooseUsb;
  UpdateData(FALSE);
}

LRESULT CDlg_InstallForAll::OnSelectModel(WPARAM, LPARAM name) {
  const auto modelName = reinterpret_cast<LPCWSTR>(name);
  if (!modelName) return 0;
  // CB_FINDSTRING with -1 searches from the first item for an entry that begins with the name, in
  // any case. When none matches it returns CB_ERR (-1), so the selection is cleared and
  // m_nModelIndex becomes -1.
  const int found = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_MODEL, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(modelName)));
  m_modelList.SetCurSel(found);
  m_nModelIndex = found;
  UpdateOptions();
  return 0;
}

void CDlg_InstallForAll::OnAgreementClicked() { FollowAgreement(m_installButton, IDC_AGREE); }

void CDlg_InstallForAll::OnLanguageChange() { ChangeLanguage(m_languageList, m_nLanguageIndex); }

void CDlg_InstallForAll::OnModelChange() {
  const int selected = m_modelList.GetCurSel();
  // Re-selecting the same model does nothing, so it does not reset the user's connection choice to
  // USB.
  if (selected == m_nModelIndex) return;
  m_nModelIndex = selected;
  UpdateOptions();
}

void CDlg_InstallForAll::OnInstall() {
  // Reads the checked radio button into m_nConnection before the branch below.
  UpdateData(TRUE);
  WCHAR model[256] = {};
  GetDlgItemTextW(m_hWnd, IDC_MODEL, model, 256);
  // The frame keeps at most 200 characters of the model name.
  korla::text::CopyTruncated(korla::text::View(model), m_pFrame->m_szModel, 200);
  // If the prerequisites fail, the page stays as it is and nothing is started.
  if (!m_pFrame->CheckInstallPrerequisites()) return;
  m_pFrame->m_bUsbPrinterFound = 0;
  switch (m_nConnection) {
    case kChooseNetwork:
      OutputDebugStringW(u"Checking the network");
      ShowWindow(SW_HIDE);
      m_pFrame->ShowSearchPage();
      break;
    // The page stays visible; RunWifiProgram hides and restores the whole frame itself, and its
    // result is not used.
    case kChooseNewNetwork:
      RunWifiProgram();
      break;
    default:
      // The page is hidden only when the frame reports that the USB install went ahead. The
      // default branch also covers any unexpected radio value.
      if (m_pFrame->InstallForUsb()) ShowWindow(SW_HIDE);
      break;
  }
}

int CDlg_InstallForAll::RunWifiProgram() {
  WCHAR caption[256] = {};
  GetConfigText(setup::paths::kCallWifi, caption);
  // The program path is the program folder followed by the configured executable, after
  // ReplaceSystembit has been applied to it.
  const std::u16string program = setup::ProgramFolder() + setup::ReplaceSystembit(setup::ConfigText(setup::paths::kWifiExe));
  // Quoted by the command-line rules: a quote in the caption or the key adds no argument.
  std::u16string commandLine = u"\"" + program + u"\" " + korla::kernel::QuoteArgument(caption) + u" " +
                               korla::kernel::QuoteArgument(m_pFrame->m_szLanguage) + u" ";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write to its command line, so it is given the string's own writable buffer.
  // On failure the frame is never hidden and 0 is returned.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) return 0;
  m_pFrame->ShowWindow(SW_HIDE);
  // This blocks the UI thread until the program exits, while the frame stays hidden.
  WaitForSingleObject(started.hProcess, INFINITE);
  m_pFrame->ShowWindow(SW_SHOW);
  SetForegroundWindow();
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
  return 1;
}
