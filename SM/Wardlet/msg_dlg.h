// The address box: shows the monitor's address text for the first listed
// printer over its background bitmap; either button, Enter or Escape ends it.
#pragma once

#include "SM/common/picture_button.h"
#include "SM/common/status_dialog.h"
#include "platform/mfc/mfc.h"

namespace korla::wardlet {

class CMsgDlg : public sm::CStatusDialog {
 public:
  // `address` is the owner's address text, read when the box opens.
  CMsgDlg(CWnd* owner, LPCWSTR address);

  // Ends the box as confirmed.
  void Confirm() { EndDialog(IDOK); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()

 private:
  LPCWSTR address_;
  sm::CPictureButton buttons_[2];
};

}  // namespace korla::wardlet
