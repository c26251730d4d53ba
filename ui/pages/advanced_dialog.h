// The advanced options dialog of the layout page: toner saving, negative
// printing, turning by 180 degrees, mirroring and print density, written to
// the settings on OK.
#pragma once

#include "platform/win32.h"
#include "ui/pages/dlg_controls.h"

namespace korla::ui {

struct AdvancedDlgState {
  HWND Dialog = nullptr;
  CheckButton TonerSavingBox;  // 1414
  CheckButton NegativeBox;     // 1394
  CheckButton RotateBox;       // 1415
  CheckButton MirrorBox;       // 1416
  DlgControl Density;          // 1438
  HWND NegativeTip = nullptr;  // of icon 1448
  HWND TonerTip = nullptr;     // of icon 1449
  SHORT TonerSaving = 0, Thickness = 1, Negative = 0, Rotate180 = 0, Mirror = 0;
};

// Run with DialogBoxParam and the DriverUIData as the parameter.
INT_PTR CALLBACK AdvancedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korla::ui
