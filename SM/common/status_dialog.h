// CStatusDialog: what the dialogs of the status programs share in looks and
// handling. A bitmap of the resource module is stretched over the client
// area, the controls draw their black text without a background of their
// own, and the body drags the window like a caption.
#pragma once

#include "platform/mfc/mfc.h"

namespace korla::sm {

class CStatusDialog : public CDialog {
 public:
  // `background` is the id of the bitmap under the dialog's controls.
  CStatusDialog(UINT templateId, UINT background, CWnd* parent);

 protected:
  // Enter, Escape and Space, which the monitor and the pop-up leave unhandled.
  static bool IsIgnoredKey(const MSG& message);

  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  UINT background_;
};

}  // namespace korla::sm
