// The paper and quality page of the document sheet: paper size, media type,
// paper source and, for A5, the feed direction.
#pragma once

#include "platform/win32.h"
#include "ui/pages/dlg_controls.h"

namespace korla::ui {

struct PaperPageState {
  DlgControl Papers;   // 1404
  DlgControl Media;    // 1009
  DlgControl Sources;  // 1393
  RadioGroup FeedGroup;  // 1240, 1125
  CheckButton ShortEdgeFirst;  // 1240
  CheckButton LongEdgeFirst;   // 1125
  HWND Page = nullptr;
  HWND MediaTip = nullptr;   // of icon 1446
  HWND SourceTip = nullptr;  // of icon 1450
  HWND FeedTip = nullptr;    // of icon 1449
  bool MediaSelectable = true;  // the main page has two-sided printing off
  bool Bound = false;           // the group holds its members
};

INT_PTR CALLBACK PaperQualityPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korla::ui
