#include "setup/program/shared/setup_page.h"

#include "setup/program/shared/key_filter.h"
#include "setup/program/install/main_manage.h"
#include "setup/program/shared/page_background.h"

namespace {

constexpr UINT IDB_BUTTON = 149;
constexpr UINT IDB_BUTTON_PRESSED = 150;
constexpr UINT IDB_BUTTON_HOVER = 151;
constexpr UINT IDB_BUTTON_DISABLED = 152;

}  // namespace

BEGIN_MESSAGE_MAP(CSetupPage, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSetupPage::CSetupPage(UINT templateId, CDlg_MainManage* frame, UINT backgroundId, std::span<const WPARAM> pageKeys)
    : CDialog(templateId, frame), m_pFrame(frame), backgroundId_(backgroundId), pageKeys_(pageKeys) {}

CSetupPage::~CSetupPage() {
  if (background_) DeleteObject(background_);
}

void CSetupPage::ExchangeTransparentTexts(CDataExchange* dx, std::span<const int> ids) {
  if (!texts_.empty()) return;
  for (int id : ids) {
    texts_.push_back(std::make_unique<CStaticTrans>());
    DDX_Control(dx, id, *texts_.back());
  }
}

BOOL CSetupPage::PreTranslateMessage(MSG* message) {
  if (setup::IsFilteredKey(*message, pageKeys_)) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

void CSetupPage::LoadPageBitmaps(CxSkinButton* button) {
  LoadPageBitmaps(button ? std::span<CxSkinButton* const>(&button, 1) : std::span<CxSkinButton* const>{});
}

void CSetupPage::LoadPageBitmaps(std::span<CxSkinButton* const> buttons) {
  const HINSTANCE languageModule = AfxGetResourceHandle();
  if (m_pFrame->m_bUsePictureDll && m_pFrame->m_hPictureDll) AfxSetResourceHandle(m_pFrame->m_hPictureDll);
  if (background_) DeleteObject(background_);
  background_ = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(backgroundId_));
  for (CxSkinButton* button : buttons) button->SetSkin(IDB_BUTTON, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, IDB_BUTTON_DISABLED);
  AfxSetResourceHandle(languageModule);
}

int CSetupPage::FillLanguageList(CComboBox& list) {
  OutputDebugStringW(m_pFrame->m_szLanguage);
  int selected = -1;
  for (const LanguageEntry& language : m_pFrame->m_languages) {
    const int index = list.AddString(language.name.c_str());
    if (selected < 0 && language.key == m_pFrame->m_szLanguage) selected = index;
  }
  list.SetCurSel(selected);
  if (m_pFrame->m_bInstalledBefore) list.EnableWindow(FALSE);
  return selected;
}

void CSetupPage::ChangeLanguage(CComboBox& list, int& selectedIndex) {
  const int selected = list.GetCurSel();
  if (selected == selectedIndex || selected < 0 || static_cast<std::size_t>(selected) >= m_pFrame->m_languages.size()) return;
  selectedIndex = selected;
  m_pFrame->RelaunchWithLanguage(m_pFrame->m_languages[static_cast<std::size_t>(selected)].key.c_str());
}

void CSetupPage::FollowAgreement(CWnd& installButton, int checkBoxId) {
  installButton.EnableWindow(::IsDlgButtonChecked(m_hWnd, checkBoxId) == BST_CHECKED);
}

void CSetupPage::OnUserGuide(NMHDR*, LRESULT* result) {
  m_pFrame->OpenUserGuide();
  *result = 0;
}

void CSetupPage::OnLicence(NMHDR*, LRESULT* result) {
  m_pFrame->ShowLicence();
  *result = 0;
}

BOOL CSetupPage::OnEraseBkgnd(CDC* dc) {
  if (!background_) return CDialog::OnEraseBkgnd(dc);
  setup::StretchPageBackground(*this, dc, background_);
  return TRUE;
}

HBRUSH CSetupPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
  if (kind != CTLCOLOR_STATIC) return brush;
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkColor(RGB(255, 255, 255));
  return nullptr;
}
