// The favorites of the main page: named sets of settings in the user's
// settings file, the list that shows them (1009) and its Save (1181) and
// Delete (1182) buttons.
#pragma once

#include <string>

#include "platform/win32.h"
#include "ui/dll/ui_data.h"
#include "ui/pages/main_page_state.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {

// Before the page's controls are bound: the default favorite and the
// document's own favorite are stored when missing.
void StartFavorites(HWND page, DriverUIData* data);
// Stores the first favorite when there is none and fills the list.
void FillFavoritesList(MainPageState& state, DriverUIData* data);
// Selects the favorite the settings name, or shows the untitled name.
void ShowFavoriteSelection(MainPageState& state, DriverUIData* data);
// Reads a stored favorite, checked as outside input, into `record`.
bool ReadFavorite(CUIParamStore& store, const std::u16string& name, DriverDevmode* record);
// The list's notifications and the two buttons.
void OnFavoritesCommand(MainPageState& state, DriverUIData* data, int id, int code);

}  // namespace korla::ui
