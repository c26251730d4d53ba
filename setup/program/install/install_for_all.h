// CDlg_InstallForAll: the install choice page (template 129): language,
// model, connection (USB, network, new wireless network), licence agreement
// and Install.
#pragma once

#include "setup/program/install/installer_page.h"

inline constexpr UINT IDD_INSTALL_FOR_ALL = 129;
inline constexpr int IDC_MODEL_LIST = 1010;

class CDlg_InstallForAll : public CInstallerPage {
 public:
  explicit CDlg_InstallForAll(CInstallerFrame* frame);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnInstall();
  void OnAgreementClicked();
  void OnLanguageChange();
  void OnModelChange();
  // WM_SELECT_MODEL from the frame: selects the first model that begins with
  // the name (any case) and updates the options; nothing for a null name.
  LRESULT OnSelectModel(WPARAM, LPARAM modelName);
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the connection options the selected model allows and chooses USB.
  void UpdateOptions();
  // Runs the configured Wi-Fi program and waits for it; 1 when it started.
  int RunWifiProgram();

  CComboBox m_languageList;
  CComboBox m_modelList;
  CxSkinButton m_installButton;
  HBITMAP m_pictures[3] = {};
  int m_nConnection = 0;
  int m_nLanguageIndex = -1;
  int m_nModelIndex = 0;
};
