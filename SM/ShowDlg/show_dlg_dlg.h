// The status pop-up: a small dialog that slides up at the bottom right of
// the work area and shows one printer's status from Wardlet.dat, refreshed
// or closed by the monitor's messages.
#pragma once

#include "SM/ShowDlg/hyperlink_static.h"
#include "SM/ShowDlg/popup_texts.h"
#include "SM/common/picture_button.h"
#include "SM/common/status_dialog.h"
#include "platform/mfc/mfc.h"

namespace korla::showdlg {

class CShowDlgDlg : public sm::CStatusDialog {
 public:
  explicit CShowDlgDlg(CWnd* parent = nullptr);
  ~CShowDlgDlg() override;

  // Shows the section's status, writing only the texts that changed.
  void ShowStatus();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnInitDialog() override;
  HCURSOR OnQueryDragIcon() { return icon_; }
  LRESULT OnHelp(WPARAM, LPARAM) { return TRUE; }
  void OnMinimizePopup();
  void OnDismissPopup();
  LRESULT OnPopupRefresh(WPARAM, LPARAM);
  LRESULT OnPopupClose(WPARAM wParam, LPARAM);
  void OnNothing() {}
  DECLARE_MESSAGE_MAP()

 private:
  void Close() { EndDialog(IDCANCEL); }
  // Writes `text` to the control when it differs from `written`, which then
  // remembers it; true when it was written.
  template <std::size_t N>
  bool WriteIfChanged(int control, const WCHAR (&text)[N], WCHAR (&written)[N]);
  void InvalidateControl(int control);

  HICON icon_;
  WCHAR section_[MAX_PATH] = {};
  WCHAR dataFile_[MAX_PATH] = {};
  PopupTexts building_;
  PopupTexts written_;
  CPictureEx animation_;
  CHyperlinkStatic link_;
  sm::CPictureButton buttons_[4];
};

}  // namespace korla::showdlg
