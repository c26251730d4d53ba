// The watermark page of the document sheet: the user's list of watermarks,
// their editors, first page only, the overlay name and the preview; Apply
// copies the chosen bitmap into the folder all users share.
#pragma once

#include <string>

#include "platform/win32.h"
#include "ui/dll/ui_data.h"

namespace korla::ui {

struct WatermarkPageState {
  HWND Page = nullptr;
  int PreviewControl = 1193;  // 1350 for a landscape page
  bool LocalQueue = true;
};

// What the editors are opened with.
struct WatermarkDialogParam {
  BYTE EditExisting;  // 1 change the chosen entry, 0 make a new one
  DriverUIData* Data;
};

INT_PTR CALLBACK WatermarkPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// False only for a connection to a queue on another computer.
bool LocalQueue(HANDLE printer);
// The folder the overlay and the shared watermark bitmaps live under:
// PUBLIC on version 6 systems, else the shared documents folder, else "c:".
std::u16string WatermarkBaseFolder();
// No watermark, not first page only, no overlay, the overlay folder.
void ResetWatermarkDefaults(DriverUIData* data);
// Copies a bitmap entry's file into the shared Config folder, replacing a
// copy of the same name; only a drive path naming a bitmap of at most 30 MiB.
void CopyWatermarkToConfig(const WatermarkData& record);

}  // namespace korla::ui
