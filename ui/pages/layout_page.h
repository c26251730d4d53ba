// The layout page of the document sheet: pages per sheet, their order and
// border, orientation and zoom, with a preview of the layout.
#pragma once

#include "platform/win32.h"
#include "ui/pages/dlg_controls.h"

namespace korla::ui {

struct LayoutPageState {
  IntegerEdit Zoom;          // 1025
  DlgControl PagesPerSheet;  // 1044
  DlgControl PageOrder;      // 1046
  DlgControl Border;         // 1393
  RadioGroup Orientation;    // 1240, 1125
  CheckButton Landscape;     // 1240
  CheckButton Portrait;      // 1125
  HWND Page = nullptr;
  HWND ZoomTip = nullptr;  // of icon 1452
  bool Bound = false;      // the group holds its members
  bool DrawingList = false;  // a list item is being drawn
};

INT_PTR CALLBACK LayoutPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korla::ui
