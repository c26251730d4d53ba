// What the installer's pages add to setup's page base: their frame, the
// buttons' four bitmaps, black static texts on white, the language list,
// the agreement box and the user-guide and licence links.
#pragma once

#include <span>

#include "setup/program/shared/setup_page.h"

class CInstallerFrame;

class CInstallerPage : public CSetupPage {
 public:
  using Frame = CInstallerFrame;
  CInstallerPage(UINT templateId, CInstallerFrame* frame, UINT backgroundId, std::span<const WPARAM> pageKeys = {});

  // The user-guide and licence links of the first pages.
  void OnUserGuide(NMHDR* notify, LRESULT* result);
  void OnLicence(NMHDR* notify, LRESULT* result);

 protected:
  using CSetupPage::LoadPageBitmaps;
  // The background, and the one button when there is one.
  void LoadPageBitmaps(CxSkinButton* button);
  // Fills the language list with the offered languages, selects the run's
  // and locks the list after an earlier installation; the selected index.
  int FillLanguageList(CComboBox& list);
  // A language chosen in the list restarts setup in it.
  void ChangeLanguage(CComboBox& list, int& selectedIndex);
  // The Install button follows the agreement check box.
  void FollowAgreement(CWnd& installButton, int checkBoxId);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  DECLARE_MESSAGE_MAP()

  CInstallerFrame* m_pFrame;
};
