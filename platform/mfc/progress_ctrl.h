// A progress bar object over a standard progress bar control.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/user/common_controls.h"

class KORLA_EXPORT CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  void SetRange(short lower, short upper) {
    SendMessageW(m_hWnd, PBM_SETRANGE, 0, MAKELONG(static_cast<WORD>(lower), static_cast<WORD>(upper)));
  }
  void SetRange32(int lower, int upper) {
    SendMessageW(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
  }
  void GetRange(int& lower, int& upper) const;
  // Each returns the position before the change.
  int SetPos(int position) { return Send(PBM_SETPOS, static_cast<WPARAM>(position)); }
  int OffsetPos(int offset) { return Send(PBM_DELTAPOS, static_cast<WPARAM>(offset)); }
  int SetStep(int step) { return Send(PBM_SETSTEP, static_cast<WPARAM>(step)); }
  int StepIt() { return Send(PBM_STEPIT, 0); }
  int GetPos() const { return Send(PBM_GETPOS, 0); }

 private:
  int Send(UINT message, WPARAM wParam) const { return static_cast<int>(SendMessageW(m_hWnd, message, wParam, 0)); }
};
