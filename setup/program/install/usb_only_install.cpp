/*
 * Handlers of the USB-only first page. Data exchange binds the language box, the Install button
 * and the transparent texts. Initialisation loads the page bitmaps, fills the languages, sets the
 * control texts and starts with the agreement box checked. Install asks the frame to check its
 * prerequisites and then to install for USB, and the page hides itself only when that install
 * reports success.
 */
#include "setup/program/install/usb_only_install.h"

#include "setup/program/shared/control_texts.h"
#include "setup/program/shared/key_filter.h"
#include "setup/program/install/installer_frame.h"

namespace {

// Controls whose static texts are exchanged as transparent.
constexpr int kTransparentTexts[] = {1001};

constexpr int IDC_LANGUAGE = 1000;
constexpr int IDC_USER_GUIDE = 1008;
constexpr int IDC_AGREE = 1003;
constexpr int IDC_LICENCE = 1004;
constexpr int IDC_INSTALL = 1005;
constexpr UINT IDB_PAGE_BACKGROUND = 147;
// Control and text pairs handed to SetControlTexts when the page opens.
constexpr ControlText kTexts[] = {{1001, 167}, {1008, 184}, {1004, 179}, {1005, 165}};

}  // namespace

BEGIN_MESSAGE_MAP(COnlyUsbInsatllDlg, CInstallerPage)
ON_BN_CLICKED(IDC_INSTALL, &COnlyUsbInsatllDlg::OnInstall)
ON_BN_CLICKED(IDC_AGREE, &COnlyUsbInsatllDlg::OnAgreementClicked)
ON_CBN_SELCHANGE(IDC_LANGUAGE, &COnlyUsbInsatllDlg::OnLanguageChange)
ON_NOTIFY(NM_CLICK, IDC_USER_GUIDE, &CInstallerPage::OnUserGuide)
ON_NOTIFY(NM_CLICK, IDC_LICENCE, &CInstallerPage::OnLicence)
END_MESSAGE_MAP()

COnlyUsbInsatllDlg::COnlyUsbInsatllDlg(CInstallerFrame* frame)
    : CInstallerPage(IDD_ONLY_USB_INSTALL, frame, IDB_PAGE_BACKGROUND, setup::kUsbOnlyPageKeys) {}

void COnlyUsbInsatllDlg::DoDataExchange(CDataExchange* dx) {
  CInstallerPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_LANGUAGE, m_languageList);
  DDX_Control(dx, IDC_INSTALL, m_installButton);
  ExchangeTransparentTexts(dx, kTransparentTexts);
}

BOOL COnlyUsbInsatllDlg::OnInitDialog() {
  CInstallerPage::OnInitDialog();
  LoadPageBitmaps(&m_installButton);
  // The index returned here is kept so that ChangeLanguage can compare a new selection against it.
  m_nLanguageIndex = FillLanguageList(m_languageList);
  SetControlTexts(*this, kTexts);
  ::CheckDlgButton(m_hWnd, IDC_AGREE, BST_CHECKED);
  return TRUE;
}

void COnlyUsbInsatllDlg::OnAgreementClicked() { FollowAgreement(m_installButton, IDC_AGREE); }

void COnlyUsbInsatllDlg::OnLanguageChange() { ChangeLanguage(m_languageList, m_nLanguageIndex); }

void COnlyUsbInsatllDlg::OnInstall() {
  if (!m_pFrame->CheckInstallPrerequisites()) return;
  // When the prerequisites fail, nothing happens; a failed USB install leaves the page showing.
  if (m_pFrame->InstallForUsb()) ShowWindow(SW_HIDE);
}
