// What the document pages do the same way: their texts, context help, the
// sheet's notifications that every page answers alike and tool-tip texts
// made of several reasons.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "ui/dll/ui_data.h"

namespace korla::ui {

using ControlStrings = std::span<const std::pair<int, UINT>>;   // control id, string id
using ControlContexts = std::span<const std::pair<int, DWORD>>;  // control id, help context

// Sets the page's title and each label whose string loads; the template's
// texts stay otherwise.
void SetPageTexts(HWND page, HMODULE language, UINT titleId, ControlStrings labels);
void ShowContextHelp(HWND page, const HELPINFO& info, ControlContexts contexts);
void EnableControls(HWND page, std::span<const int> ids, bool enable);
// One item of a choice list: its language string and its value.
struct ChoiceEntry {
  UINT StringId;
  SHORT Value;
};
// Fills a combo box with the entries' strings, each with its value as item
// data, and selects the first.
void FillChoiceList(HWND page, int id, HMODULE language, std::span<const ChoiceEntry> entries);
// The position of the item whose data is `value`, or -1.
int FindItemByData(HWND page, int id, SHORT value);
// The text of a combo box's selected item (empty for an item of more than
// 255 characters); nullopt when nothing is selected.
std::optional<std::u16string> GetSelectedText(HWND page, int id);
// Widens a combo box's drop-down list to its widest item.
void FitDroppedWidth(HWND page, int id);

// PSN_APPLY, PSN_RESET and PSN_HELP; nullopt for any other notification.
std::optional<LRESULT> OnCommonSheetNotify(HWND page, DriverUIData* data, UINT code, DWORD helpContext);

// A tip's text: the strings of the reasons joined by string 408.
void SetJoinedTipText(NMTTDISPINFOW& info, HMODULE language, const std::vector<UINT>& reasons);
// The same for reasons already made into texts.
void SetJoinedTipText(NMTTDISPINFOW& info, HMODULE language, const std::vector<std::u16string>& reasons);

}  // namespace korla::ui
