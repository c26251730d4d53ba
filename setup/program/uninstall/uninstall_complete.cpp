/*
 * The uninstaller's last page: OnInitDialog skins the Finish button and fills the texts from
 * kTexts, and Finish always posts WM_CLOSE to the frame. After a full removal Finish also sets the
 * frame's self-delete flag, removes the uninstaller folder and asks whether to restart Windows.
 * After a single removal it clears that flag instead.
 */
#include "setup/program/uninstall/uninstall_complete.h"

#include "setup/operations/string_text.h"
#include "setup/operations/system_operations.h"
#include "setup/program/shared/control_texts.h"
#include "setup/program/shared/language_list.h"
#include "setup/program/uninstall/uninstaller_frame.h"

namespace {

constexpr UINT IDB_PAGE_BACKGROUND = 147;
constexpr int IDC_SUCCEEDED = 1048;
constexpr UINT IDS_RESTART_QUESTION = 222;
constexpr int kTransparentTexts[] = {IDC_SUCCEEDED};
// Each pair names a control and the string resource that SetControlTexts puts in it.
constexpr ControlText kTexts[] = {{IDC_SUCCEEDED, 311}, {IDOK, 220}};

}  // namespace

BEGIN_MESSAGE_MAP(Cdlg_UnistallComplete, CUninstallPage)
ON_BN_CLICKED(IDOK, &Cdlg_UnistallComplete::OnFinish)
END_MESSAGE_MAP()

Cdlg_UnistallComplete::Cdlg_UnistallComplete(CUninstallerFrame* frame)
    : CUninstallPage(IDD_UNINSTALL_COMPLETE, frame, IDB_PAGE_BACKGROUND) {}

void Cdlg_UnistallComplete::DoDataExchange(CDataExchange* dx) {
  CUninstallPage::DoDataExchange(dx);
  ExchangeTransparentTexts(dx, kTransparentTexts);
  DDX_Control(dx, IDOK, m_finishButton);
}

BOOL Cdlg_UnistallComplete::OnInitDialog() {
  CUninstallPage::OnInitDialog();
  CxSkinButton* const buttons[] = {&m_finishButton};
  LoadPageBitmaps(buttons);
  SetControlTexts(*this, kTexts);
  return TRUE;
}

void Cdlg_UnistallComplete::OnFinish() {
  if (!m_pFrame->m_bRemoveAll) {
    m_pFrame->m_bSelfDelete = 0;
    m_pFrame->PostMessage(WM_CLOSE);
    return;
  }
  m_pFrame->m_bSelfDelete = 1;
  // The close is posted, not sent, so the frame handles it later from the message box's own
  // message loop below, while the restart question is still open.
  m_pFrame->PostMessage(WM_CLOSE);
  // The language module goes with the folder: the question's texts are read first.
  WCHAR caption[1024] = {};
  WCHAR question[1024] = {};
  LoadStringText(156, caption);
  LoadStringText(IDS_RESTART_QUESTION, question);
  m_pFrame->RemoveUninstallerFolder();
  if (::MessageBoxW(m_hWnd, question, caption, MB_OKCANCEL | MessageBoxReadingFlags(m_pFrame->m_szLanguage)) == IDOK) RestartWindows();
}
