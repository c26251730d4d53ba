// CDlg_NetPrintInfo: the network printer list page (template 132). The user
// ticks printers the search found, or types one address or host name; Next
// makes the frame's list of chosen printers and goes on to the install,
// Back returns to the choice page, Refresh searches again.
#pragma once

#include "setup/program/network/fresh_dlg.h"
#include "setup/program/network/list_ctrl_link.h"
#include "setup/program/install/installer_page.h"

inline constexpr UINT IDD_NET_PRINT_INFO = 132;

class CDlg_NetPrintInfo : public CInstallerPage {
 public:
  explicit CDlg_NetPrintInfo(CInstallerFrame* frame);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnShowWindow(BOOL show, UINT status);
  void OnExit();
  void OnNext();
  void OnBack();
  void OnModeChange();
  void OnRefresh();
  void OnAddressChange();
  void OnListDraw(NMHDR* notify, LRESULT* result);
  void OnListChanged(NMHDR* notify, LRESULT* result);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  DECLARE_MESSAGE_MAP()

 private:
  // The frame's found printers as rows, the first ticked; IPv4 addresses link
  // to the printer's web page.
  void FillList();
  // Enables the list or the address box by the entry mode.
  void ApplyMode();
  bool AnyRowTicked() const;
  // In list mode, Next follows whether a row is ticked.
  void FollowTicks();
  bool RowTicked(int row) const;
  // The chosen printers from the typed address or the ticked rows; false
  // when a port name was needed and none could be made.
  bool ChooseTypedPrinter(bool namePort);
  bool ChooseTickedPrinters(bool namePort);

  CDlg_Fresh m_refresh;
  CListCtrlLink m_list;
  CxSkinButton m_refreshButton;
  CxSkinButton m_backButton;
  CxSkinButton m_nextButton;
  CxSkinButton m_exitButton;
  int m_nMode = 0;
  int m_bByHostName = 0;
  bool m_bInitialised = false;
};
