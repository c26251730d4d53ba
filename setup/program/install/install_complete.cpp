#include "setup/program/install/install_complete.h"

#include "setup/program/install/main_manage.h"

namespace {

constexpr int kTransparentTexts[] = {1043};

constexpr UINT IDB_PAGE_BACKGROUND = 147;
constexpr UINT_PTR kEndTimer = 1;
constexpr UINT kEndAfterMs = 3000;

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_InstallComplete, CSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlg_InstallComplete::CDlg_InstallComplete(CDlg_MainManage* frame) : CSetupPage(IDD_INSTALL_COMPLETE, frame, IDB_PAGE_BACKGROUND) {}

void CDlg_InstallComplete::DoDataExchange(CDataExchange* dx) {
  CSetupPage::DoDataExchange(dx);
  ExchangeTransparentTexts(dx, kTransparentTexts);
}

BOOL CDlg_InstallComplete::OnInitDialog() {
  CSetupPage::OnInitDialog();
  LoadPageBitmaps(nullptr);
  m_nTimer = SetTimer(kEndTimer, kEndAfterMs, nullptr);
  return TRUE;
}

void CDlg_InstallComplete::OnTimer(UINT_PTR id) {
  CSetupPage::OnTimer(id);
  KillTimer(m_nTimer);
  m_pFrame->EndDialog(IDOK);
}
