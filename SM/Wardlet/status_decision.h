// What the monitor window does with one status event: whether the status
// changed, what the printer's pop-up is told or whether one starts, and
// whether the tray icon turns to its alert form.
#pragma once

#include "platform/win32.h"

namespace korla::wardlet {

struct StatusFacts {
  BYTE previousStatus = 0;      // Status and ValueCode of the data file before the event
  BYTE previousValueCode = 0;
  BYTE status = 0;              // the event's record
  BYTE valueCode = 0;
  LPARAM mayOpen = 0;           // the event's lParam
  bool popupOpen = false;       // a pop-up of the printer exists
  bool showDlgAgain = false;    // ShowDlgAgain reads 1 (before the event)
  bool tonerLow = false;        // TonerLow reads 1
  bool tonerStatusChange = false;  // TonerStatusChange reads 1
};

enum class PopupAction {
  kNothing,
  kClose,          // WM_POPUP_CLOSE (0, 0)
  kRefreshStatus,  // WM_POPUP_REFRESH (0, 0)
  kRefreshToner,   // WM_POPUP_REFRESH (1, 0)
  kMarkAutomatic,  // RunMode "0", but a status of class 0 starts nothing
  kStart,          // RunMode "0", then Wardview starts for the printer
};

struct StatusDecision {
  bool changed = false;  // ShowDlgAgain becomes "0"
  PopupAction popup = PopupAction::kNothing;
  bool alertIcon = false;
};

StatusDecision DecideStatus(const StatusFacts& facts);

}  // namespace korla::wardlet
