// The state of the main page of a thread: its controls, the settings
// snapshot and the flags the page keeps between messages.
#pragma once

#include "platform/win32.h"
#include "ui/pages/dlg_controls.h"
#include "ui/pages/settings_snapshot.h"

namespace korla::ui {

struct MainPageState {
  IntegerSpin CopiesSpin;   // 1020
  IntegerEdit CopiesEdit;   // 1019
  DlgControl Favorites;     // 1009
  RadioGroup DuplexGroup;   // 1240, 1125, 1241
  CheckButton DuplexNone;   // 1240
  CheckButton DuplexLong;   // 1125
  CheckButton DuplexShort;  // 1241
  CheckButton ManualDuplex;  // 1414
  RadioGroup ResolutionGroup;  // 1242, 1243
  CheckButton Resolution1200;  // 1243
  CheckButton Resolution600;   // 1242
  CheckButton Collate;       // 1008
  CheckButton ReverseOrder;  // 1394
  DlgControl Save;           // 1181
  DlgControl Delete;         // 1182
  HWND Page = nullptr;
  SnapshotHolder Snapshot;
  WCHAR FavoriteName[260] = {};
  bool SelectionMade = false;
  INT DuplexAllowed = 1;
  HWND DuplexTip = nullptr;   // of icon 1447
  HWND ReverseTip = nullptr;  // of icon 1448
  bool Bound = false;  // the radio groups hold their members
};

}  // namespace korla::ui
