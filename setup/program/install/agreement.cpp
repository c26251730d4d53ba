/*
 * A modal licence window with a Back button. OnInitDialog applies the page's texts and puts
 * `m_licence` into the read-only text control, so the caller must set `m_licence` before the
 * window is created. Back ends the dialog with IDOK.
 */
#include "setup/program/install/agreement.h"

#include "setup/program/shared/control_texts.h"
#include "setup/program/install/installer_frame.h"

namespace {

constexpr int kTransparentTexts[] = {1014};

constexpr int IDC_LICENCE_TEXT = 1015;
constexpr int IDC_BACK = 1016;
constexpr UINT IDB_LICENCE_BACKGROUND = 153;
constexpr UINT IDS_CAPTION = 156;
// Each pair links a control id with the id of the string it shows.
constexpr ControlText kTexts[] = {{IDC_BACK, 237}, {1014, 178}};

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Agreement, CInstallerPage)
ON_BN_CLICKED(IDC_BACK, &CDlg_Agreement::OnBack)
END_MESSAGE_MAP()

CDlg_Agreement::CDlg_Agreement(CInstallerFrame* frame) : CInstallerPage(IDD_AGREEMENT, frame, IDB_LICENCE_BACKGROUND) {}

void CDlg_Agreement::DoDataExchange(CDataExchange* dx) {
  CInstallerPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_BACK, m_backButton);
  ExchangeTransparentTexts(dx, kTransparentTexts);
}

BOOL CDlg_Agreement::OnInitDialog() {
  CInstallerPage::OnInitDialog();
  LoadPageBitmaps(&m_backButton);
  const ControlTextEntry caption{this, IDS_CAPTION};
  SetControlTexts(&caption, 1);
  SetControlTexts(*this, kTexts);
  SetDlgItemTextW(m_hWnd, IDC_LICENCE_TEXT, m_licence.c_str());
  return TRUE;
}

// Back is the only way out that is handled here, and it returns IDOK.
void CDlg_Agreement::OnBack() { EndDialog(IDOK); }
