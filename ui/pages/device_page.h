// The device sheet's page: the driver's name and version, the printer's
// sleep time asked of and set in a USB printer, and the maker's web site.
#pragma once

#include "platform/win32.h"

namespace korla::ui {

inline constexpr WORD kDevicePageTemplate = 651;
inline constexpr UINT kDevicePageTitle = 274;

// The address button 1255 opens.
inline constexpr char kMakerWebSite[] = "https://www.example.com/";

// The minutes of the selected list position; -2 without a window.
int GetChosenSleepTime(HWND page);
// Selects the first position holding `minutes` and answers it; otherwise
// selects position 0 and answers -1.
int SelectSleepTime(HWND page, HWND list, int minutes);

INT_PTR CALLBACK DevicePageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korla::ui
