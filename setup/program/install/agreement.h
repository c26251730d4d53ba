// CDlg_Agreement: the modal licence window (template 130): the licence
// text, read-only, and a Back button.
#pragma once

#include <string>

#include "setup/program/install/installer_page.h"

inline constexpr UINT IDD_AGREEMENT = 130;

class CDlg_Agreement : public CInstallerPage {
 public:
  explicit CDlg_Agreement(CInstallerFrame* frame);

  std::u16string m_licence;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnBack();
  DECLARE_MESSAGE_MAP()

 private:
  CxSkinButton m_backButton;
};
