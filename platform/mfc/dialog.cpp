#include "platform/mfc/dialog.h"

#include "platform/mfc/module_state.h"
#include "platform/mfc/win_app.h"
#include "platform/resources/resources.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
  korla::mfc::AttachPendingWindow(window);
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(window));
  return dialog ? dialog->OnInitDialog() : TRUE;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

BOOL CDialog::CreateFromTemplate(HWND owner) {
  HINSTANCE resources = AfxGetResourceHandle();
  const auto bytes = korla::resources::DialogTemplate(resources, m_lpszTemplateName);
  if (bytes.empty()) return FALSE;
  korla::mfc::HookWindowCreate(this);
  HWND window = CreateDialogIndirectParamW(resources, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                           AfxDlgProc, reinterpret_cast<LPARAM>(this));
  korla::mfc::UnhookWindowCreate();
  if (window && !m_hWnd) SubclassWindow(window);
  return window != nullptr;
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (!owner && AfxGetApp() && AfxGetApp()->m_pMainWnd != this && AfxGetApp()->m_pMainWnd)
    owner = AfxGetApp()->m_pMainWnd->GetSafeHwnd();
  if (!owner) owner = GetActiveWindow();
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);

  INT_PTR result = -1;
  EndModalLoop(-1);
  if (CreateFromTemplate(owner)) {
    // OnInitDialog may have ended the dialog already.
    if (IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd) == FALSE && !ended_) ShowWindow(SW_SHOWNORMAL);
    result = ended_ ? endResult_ : RunModalLoop();
  }
  // The owner comes back before the dialog goes, so that it is activated.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  if (m_hWnd) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CWnd::DestroyWindow();
  }
  ended_ = false;
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEW(templateId), parent); }

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent) {
  m_lpszTemplateName = templateName;
  m_pParentWnd = parent;
  return CreateFromTemplate(parent ? parent->GetSafeHwnd() : nullptr);
}

void CDialog::EndDialog(int result) {
  if (!m_hWnd) return;
  ::EndDialog(m_hWnd, result);
  if (ContinueModal()) {
    EndModalLoop(result);
  } else {
    ended_ = true;
    endResult_ = result;
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;  // the dialog manager gives the first control the focus
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* message) {
  // Keys move the focus and press the default buttons as in any dialog.
  if (message->message < WM_KEYDOWN || message->message > WM_SYSCHAR) return FALSE;
  return IsDialogMessageW(m_hWnd, message);
}
