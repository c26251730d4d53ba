#include "platform/mfc/progress_ctrl.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  int range[2] = {0, 0};  // the control fills low and high
  SendMessageW(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(range));
  lower = range[0];
  upper = range[1];
}
