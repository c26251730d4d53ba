#include "platform/mfc/property_sheet.h"

#include "platform/mfc/module_state.h"
#include "platform/mfc/win_app.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet whose window is being made on this thread.
thread_local CPropertySheet* creatingSheet = nullptr;

// Binds each page's dialog to its object as the sheet creates it.
UINT CALLBACK PageCallback(HWND, UINT message, LPPROPSHEETPAGEW page) {
  if (message == PSPCB_CREATE) korla::mfc::HookWindowCreate(reinterpret_cast<CPropertyPage*>(page->lParam));
  return 1;
}

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
  m_psp.dwSize = sizeof(m_psp);
  m_psp.dwFlags = PSP_USECALLBACK;
  m_psp.pszTemplate = m_lpszTemplateName;
  m_psp.pfnDlgProc = AfxDlgProc;
  m_psp.pfnCallback = PageCallback;
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
  if (captionId && caption_.LoadString(captionId)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = caption_;
  }
}

BOOL CPropertyPage::OnSetActive() {
  if (firstSetActive_)
    firstSetActive_ = false;  // OnInitDialog has just filled the controls
  else
    UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

LRESULT CPropertyPage::OnWizardNext() { return 0; }

LRESULT CPropertyPage::OnWizardBack() { return 0; }

BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

BOOL CPropertyPage::OnApply() { return TRUE; }

void CPropertyPage::OnReset() {}

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
  if (sheet_ && sheet_->m_hWnd)
    ::SendMessageW(sheet_->m_hWnd, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  switch (header->code) {
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; break;
    case PSN_WIZNEXT: *result = OnWizardNext(); break;
    case PSN_WIZBACK: *result = OnWizardBack(); break;
    case PSN_WIZFINISH: *result = OnWizardFinish() ? FALSE : TRUE; break;
    case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); *result = 0; break;
    case PSN_QUERYCANCEL: *result = OnQueryCancel() ? FALSE : TRUE; break;
    default: return CDialog::OnNotify(wParam, lParam, result);
  }
  // The sheet reads a dialog's answer where dialogs keep it.
  SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, *result);
  return TRUE;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) : m_pParentWnd(parent) {
  caption_.LoadString(captionId);
  m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), caption_(caption) {
  m_psh.nStartPage = selectPage;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  page->sheet_ = this;
  pages_.push_back(page);
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == page) return static_cast<int>(i);
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  if (!m_hWnd) return nullptr;
  auto* page = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)));
  return DYNAMIC_DOWNCAST(CPropertyPage, page);
}

int CALLBACK CPropertySheet::SheetCallback(HWND window, UINT message, LPARAM) {
  if (message == PSCB_INITIALIZED && creatingSheet) {
    CPropertySheet* sheet = std::exchange(creatingSheet, nullptr);
    sheet->SubclassWindow(window);
    sheet->OnInitDialog();
  }
  return 0;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

INT_PTR CPropertySheet::DoModal() {
  std::vector<PROPSHEETPAGEW> pages;
  HINSTANCE resources = AfxGetResourceHandle();
  for (CPropertyPage* page : pages_) {
    page->firstSetActive_ = true;
    page->m_psp.hInstance = resources;
    pages.push_back(page->m_psp);
  }
  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (!owner && AfxGetApp() && AfxGetApp()->m_pMainWnd && AfxGetApp()->m_pMainWnd != this)
    owner = AfxGetApp()->m_pMainWnd->GetSafeHwnd();
  m_psh.dwSize = sizeof(m_psh);
  m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
  m_psh.hwndParent = owner;
  m_psh.hInstance = resources;
  m_psh.pszCaption = caption_;
  m_psh.nPages = static_cast<UINT>(pages.size());
  m_psh.ppsp = pages.data();
  m_psh.pfnCallback = SheetCallback;
  creatingSheet = this;
  const INT_PTR result = PropertySheetW(&m_psh);
  creatingSheet = nullptr;
  if (m_hWnd) Detach();  // the window went with the sheet
  if (result <= 0) return IDCANCEL;
  return IsWizard() ? ID_WIZFINISH : IDOK;
}
