// Cdlg_UnistallComplete: the uninstaller's finished page (template 137).
// Finish closes the uninstaller; after everything was removed it also has
// the program deleted, removes the uninstaller's folder and offers a restart.
#pragma once

#include "setup/program/uninstall/uninstall_page.h"

inline constexpr UINT IDD_UNINSTALL_COMPLETE = 137;

class Cdlg_UnistallComplete : public CUninstallPage {
 public:
  explicit Cdlg_UnistallComplete(CUninstallerFrame* frame);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnFinish();
  DECLARE_MESSAGE_MAP()

 private:
  CxSkinButton m_finishButton;
};
