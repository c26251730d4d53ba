// CStaticTrans: a static text that shows through to its parent's background
// (no box of its own) unless it is given a background colour, and relays the
// mouse to its tooltip once it has one.
#pragma once

#include "platform/mfc/mfc.h"

class CStaticTrans : public CStatic {
 public:
  CStaticTrans() = default;
  ~CStaticTrans() override;

  COLORREF m_textColor = 0;
  COLORREF m_backColor = static_cast<COLORREF>(-1);  // -1: transparent
  CToolTipCtrl m_toolTip;

 protected:
  HBRUSH CtlColor(CDC* dc, UINT kind);
  void OnMouseMove(UINT flags, CPoint point);

 private:
  void DeleteBrush();
  HBRUSH brush_ = nullptr;

  DECLARE_MESSAGE_MAP()
};
