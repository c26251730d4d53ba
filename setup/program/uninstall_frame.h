// The uninstaller's main frame (template 141), run in uninstall mode.
#pragma once

#include "platform/mfc/mfc.h"

inline constexpr UINT IDD_UNINSTALL_MAIN_MANAGE = 141;

class CDlg_UnistallMainManage : public CDialog {
 public:
  explicit CDlg_UnistallMainManage(CWnd* parent) : CDialog(IDD_UNINSTALL_MAIN_MANAGE, parent) {}
};
