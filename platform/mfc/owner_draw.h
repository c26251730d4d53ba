// Owner-drawn controls draw themselves: the parent reflects WM_DRAWITEM back
// to the control's object, which draws with its own DrawItem.
#pragma once

#include "platform/mfc/wnd.h"

namespace korla::mfc {

// WM_DRAWITEM reaches the control's DrawItem; other messages the reflected entries of its map.
template <typename Control>
BOOL DrawnByItself(Control& control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return control.CWnd::OnChildNotify(message, wParam, lParam, result);
  control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  *result = TRUE;
  return TRUE;
}

}  // namespace korla::mfc
