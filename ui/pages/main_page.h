// The main page of the document sheet: favorites, copies, collation, reverse
// order, two-sided printing and resolution.
#pragma once

#include "platform/win32.h"
#include "ui/dll/ui_data.h"
#include "ui/pages/main_page_state.h"

namespace korla::ui {

INT_PTR CALLBACK MainPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Sets every control of the page from the UI data.
void RefreshMainPage(MainPageState& state, DriverUIData* data);
// Shows that the settings no longer match a favorite.
void MarkSettingsUntitled(MainPageState& state, DriverUIData* data);

}  // namespace korla::ui
