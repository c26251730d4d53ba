// COnlyUsbInsatllDlg: the short first page (template 102) shown when one
// printer of a USB-only model is attached: language, user guide, licence
// agreement and Install.
#pragma once

#include "setup/program/install/installer_page.h"

inline constexpr UINT IDD_ONLY_USB_INSTALL = 102;

class COnlyUsbInsatllDlg : public CInstallerPage {
 public:
  explicit COnlyUsbInsatllDlg(CInstallerFrame* frame);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnInstall();
  void OnAgreementClicked();
  void OnLanguageChange();
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox m_languageList;
  CxSkinButton m_installButton;
  int m_nLanguageIndex = -1;
};
