/*
 * The finished page: it loads its background, then starts a 3000 ms timer. The first tick ends the
 * frame's dialog with IDOK, so setup closes about three seconds after this page appears.
 */
#include "setup/program/install/install_complete.h"

#include "setup/program/install/installer_frame.h"

namespace {

constexpr int kTransparentTexts[] = {1043};

constexpr UINT IDB_PAGE_BACKGROUND = 147;
constexpr UINT_PTR kEndTimer = 1;
constexpr UINT kEndAfterMs = 3000;

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_InstallComplete, CInstallerPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlg_InstallComplete::CDlg_InstallComplete(CInstallerFrame* frame) : CInstallerPage(IDD_INSTALL_COMPLETE, frame, IDB_PAGE_BACKGROUND) {}

void CDlg_InstallComplete::DoDataExchange(CDataExchange* dx) {
  CInstallerPage::DoDataExchange(dx);
  ExchangeTransparentTexts(dx, kTransparentTexts);
}

BOOL CDlg_InstallComplete::OnInitDialog() {
  CInstallerPage::OnInitDialog();
  LoadPageBitmaps(nullptr);
  m_nTimer = SetTimer(kEndTimer, kEndAfterMs, nullptr);
  return TRUE;
}

void CDlg_InstallComplete::OnTimer(UINT_PTR id) {
  CInstallerPage::OnTimer(id);
  // The timer is killed first so it fires only once; the frame's dialog is ended on that first
  // tick.
  KillTimer(m_nTimer);
  m_pFrame->EndDialog(IDOK);
}
