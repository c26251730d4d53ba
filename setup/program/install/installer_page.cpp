/*
 * Gives every installer page the same button skin and a frame pointer through which the language
 * list, the agreement box and the guide and licence links act. The language list reads the frame's
 * languages and relaunches through it, and the links ask it to open the guide or show the licence.
 * Static texts are drawn black on white.
 */
#include "setup/program/install/installer_page.h"

#include "setup/program/install/installer_frame.h"

namespace {

// The one button skin passed to the base by every installer page's constructor.
constexpr ButtonSkin kButtonSkin{149, 150, 151, 152};

}  // namespace

BEGIN_MESSAGE_MAP(CInstallerPage, CSetupPage)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CInstallerPage::CInstallerPage(UINT templateId, CInstallerFrame* frame, UINT backgroundId, std::span<const WPARAM> pageKeys)
    : CSetupPage(templateId, frame, backgroundId, kButtonSkin, pageKeys), m_pFrame(frame) {}

void CInstallerPage::LoadPageBitmaps(CxSkinButton* button) {
  // A null button becomes an empty span, so only the background is loaded.
  LoadPageBitmaps(button ? std::span<CxSkinButton* const>(&button, 1) : std::span<CxSkinButton* const>{});
}

int CInstallerPage::FillLanguageList(CComboBox& list) {
  OutputDebugStringW(m_pFrame->m_szLanguage);
  int selected = -1;
  for (const LanguageEntry& language : m_pFrame->m_languages) {
    const int index = list.AddString(language.name.c_str());
    // The first entry whose key equals the run's language is selected; with no match the index
    // stays -1 and SetCurSel clears the selection.
    if (selected < 0 && language.key == m_pFrame->m_szLanguage) selected = index;
  }
  list.SetCurSel(selected);
  if (m_pFrame->m_bInstalledBefore) list.EnableWindow(FALSE);
  return selected;
}

void CInstallerPage::ChangeLanguage(CComboBox& list, int& selectedIndex) {
  const int selected = list.GetCurSel();
  // A reselection of the current language, no selection (-1) or an index past the frame's list
  // does nothing.
  if (selected == selectedIndex || selected < 0 || static_cast<std::size_t>(selected) >= m_pFrame->m_languages.size()) return;
  // The index is stored before the relaunch, so a repeated notification for the same entry is
  // ignored even when RelaunchWithLanguage returns 0 past the first pages.
  selectedIndex = selected;
  m_pFrame->RelaunchWithLanguage(m_pFrame->m_languages[static_cast<std::size_t>(selected)].key.c_str());
}

void CInstallerPage::FollowAgreement(CWnd& installButton, int checkBoxId) {
  installButton.EnableWindow(::IsDlgButtonChecked(m_hWnd, checkBoxId) == BST_CHECKED);
}

void CInstallerPage::OnUserGuide(NMHDR*, LRESULT* result) {
  m_pFrame->OpenUserGuide();
  *result = 0;
}

void CInstallerPage::OnLicence(NMHDR*, LRESULT* result) {
  m_pFrame->ShowLicence();
  *result = 0;
}

HBRUSH CInstallerPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  HBRUSH brush = CSetupPage::OnCtlColor(dc, control, kind);
  // Only static controls get black on white; other kinds keep the base's brush.
  if (kind != CTLCOLOR_STATIC) return brush;
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkColor(RGB(255, 255, 255));
  return nullptr;
}
