// CDlg_InstallComplete: the last page (template 134); setup ends three
// seconds after it shows.
#pragma once

#include "setup/program/install/installer_page.h"

inline constexpr UINT IDD_INSTALL_COMPLETE = 134;

class CDlg_InstallComplete : public CInstallerPage {
 public:
  explicit CDlg_InstallComplete(CInstallerFrame* frame);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  UINT_PTR m_nTimer = 0;
};
