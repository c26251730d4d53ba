// The monitor window: a hidden dialog that lives as long as the program. It
// records each status event in Wardlet.dat and opens, refreshes or closes the
// printer's pop-up, owns the tray icon and the printer list, and answers the
// tray menu's commands.
#pragma once

#include <memory>

#include "SM/Wardlet/list_ctrl_link.h"
#include "SM/Wardlet/msg_dlg.h"
#include "SM/Wardlet/printer_address.h"
#include "SM/Wardlet/system_tray.h"
#include "SM/Wardlet/thread_query_status.h"
#include "SM/common/picture_button.h"
#include "SM/common/status_dialog.h"
#include "platform/mfc/mfc.h"

namespace korla::wardlet {

class CWardletDlg : public sm::CStatusDialog {
 public:
  explicit CWardletDlg(HMODULE languageModule, CWnd* parent = nullptr);
  ~CWardletDlg() override;

  void OpenStatusPopup(int row);
  void HideMonitorWindow();
  void ShowMonitorWindow();
  void OpenWebSite();
  void ExitMonitor();
  void ClearPrinterData();
  // Shows the first listed printer's address in the address box (32775).
  void ShowPrinterAddress();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* message) override;
  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnClose();
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  // The heading lies on the background's dark band: it is drawn light.
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  LRESULT OnHelp(WPARAM, LPARAM) { return TRUE; }
  LRESULT OnPrinterStatus(WPARAM wParam, LPARAM lParam);
  LRESULT OnPrinterList(WPARAM wParam, LPARAM lParam);
  LRESULT OnLinkClicked(WPARAM wParam, LPARAM);
  void OnPrinterOpen() { OpenStatusPopup(0); }
  void OnNothing() {}
  DECLARE_MESSAGE_MAP()

 private:
  // The pop-up of a printer: class "ShowDlg", title name + string 1014.
  HWND FindPopup(LPCWSTR printer) const;
  void StartPopup(LPCWSTR printer) const;

  HMODULE languageModule_;
  CSystemTray tray_;
  CListCtrlLink list_;
  sm::CPictureButton buttons_[3];
  HICON icon_ = nullptr;
  BOOL visible_ = FALSE;
  // The template's size, which the window gets back when it is first shown
  // from the tray: start-up leaves it 0 by 0.
  SIZE shownSize_{};
  CThreadQueryStatus* reader_ = nullptr;
  std::unique_ptr<CMsgDlg> addressBox_;
  WCHAR address_[kAddressTextChars] = {};
};

}  // namespace korla::wardlet
