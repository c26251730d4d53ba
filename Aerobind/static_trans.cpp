/*
 * A static text control that, through the reflected control-colour message, either draws on a
 * transparent background when m_backColor is -1 or applies its own text and background colours. It
 * also forwards mouse moves to its tooltip once the tooltip window exists.
 */
#include "Aerobind/static_trans.h"

BEGIN_MESSAGE_MAP(CStaticTrans, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CStaticTrans::~CStaticTrans() { DeleteBrush(); }

void CStaticTrans::DeleteBrush() {
  if (brush_) DeleteObject(brush_);
  brush_ = nullptr;
}

HBRUSH CStaticTrans::CtlColor(CDC* dc, UINT) {
  DeleteBrush();
  if (m_backColor == static_cast<COLORREF>(-1)) {
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  // No brush is made: the parent's own colours fill the box.
  dc->SetBkColor(m_backColor);
  dc->SetTextColor(m_textColor);
  return brush_;
}

void CStaticTrans::OnMouseMove(UINT flags, CPoint point) {
  if (m_toolTip.GetSafeHwnd()) {
    // The tooltip needs a whole message, so one is rebuilt from the handler's arguments; Default
    // then lets the control handle the move as usual.
    MSG message{m_hWnd, WM_MOUSEMOVE, flags, static_cast<LPARAM>(MAKELONG(point.x, point.y)), 0, {point.x, point.y}, 0};
    m_toolTip.RelayEvent(&message);
  }
  Default();
}
