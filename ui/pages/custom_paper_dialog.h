// The custom paper dialog: the user's named paper sizes, entered in
// millimetres or inches, saved, picked and deleted; the paper picked or saved
// becomes the sheet's paper at once, and Cancel gives the paper back.
#pragma once

#include "platform/win32.h"
#include "ui/devmode/driver_devmode.h"
#include "ui/pages/decimal_edit.h"

namespace korla::ui {

struct CustomPaperDlgState {
  HWND Dialog = nullptr;
  DecimalEdit WidthEdit;   // 1358
  DecimalEdit LengthEdit;  // 1442
  DecimalSpin WidthSpin;   // 1270
  DecimalSpin LengthSpin;  // 1273
  DlgControl Names;        // 1009
  int DialogUnit = 1;      // 1 millimetres, 2 inches
  CustomPaperRecord WorkRecord{};
  SHORT StartWidth = 0, StartLength = 0, StartPaper = 0;
  bool StartPaperDeleted = false;
  bool Initialised = false;
};

// Run with DialogBoxParam and the DriverUIData as the parameter; ends with
// TRUE for OK and FALSE for Cancel.
INT_PTR CALLBACK CustomPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korla::ui
