// What setup's pages share: the page background bitmap stretched over the
// client area, Install/Back buttons skinned from the picture module, black
// static texts on white, and the key filter.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "Aerobind/static_trans.h"
#include "platform/mfc/mfc.h"

class CDlg_MainManage;

class CSetupPage : public CDialog {
 public:
  CSetupPage(UINT templateId, CDlg_MainManage* frame, UINT backgroundId, std::span<const WPARAM> pageKeys = {});
  ~CSetupPage() override;

  BOOL PreTranslateMessage(MSG* message) override;
  // The user-guide and licence links of the first pages.
  void OnUserGuide(NMHDR* notify, LRESULT* result);
  void OnLicence(NMHDR* notify, LRESULT* result);

 protected:
  // Loads the background and skins the button from the picture module when
  // the frame uses it, else from the language module, which is the resource
  // module again afterwards.
  void LoadPageBitmaps(CxSkinButton* button);
  void LoadPageBitmaps(std::span<CxSkinButton* const> buttons);
  // Makes these static texts show the page background through.
  void ExchangeTransparentTexts(CDataExchange* dx, std::span<const int> ids);
  // Fills the language list with the offered languages, selects the run's
  // and locks the list after an earlier installation; the selected index.
  int FillLanguageList(CComboBox& list);
  // A language chosen in the list restarts setup in it.
  void ChangeLanguage(CComboBox& list, int& selectedIndex);
  // The Install button follows the agreement check box.
  void FollowAgreement(CWnd& installButton, int checkBoxId);
  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  DECLARE_MESSAGE_MAP()

  CDlg_MainManage* m_pFrame;

 private:
  UINT backgroundId_;
  std::span<const WPARAM> pageKeys_;
  HBITMAP background_ = nullptr;
  std::vector<std::unique_ptr<CStaticTrans>> texts_;
};
