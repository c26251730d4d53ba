/*
 * Runs the layout property page: pages per sheet (1, 2, 4, 9 or poster), page order, border,
 * orientation and zoom. All of them are kept in the DriverUIData that WM_INITDIALOG stores in
 * DWLP_USER. InitLayoutPage binds the controls held in the shared LayoutPageState. Each change
 * handler writes the choice into the devmode, redraws the preview, marks the sheet changed and
 * mostly renames the favorite to the untitled string. PSN_SETACTIVE refreshes the controls from
 * the devmode when another page was active before. The pages and order lists are measured and
 * drawn by the page itself through WM_MEASUREITEM and WM_DRAWITEM.
 */
#include "ui/pages/layout_page.h"

#include <string>
#include <utility>
#include <vector>

#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/language_dll.h"
#include "ui/dll/page_states.h"
#include "ui/lang/lang_string.h"
#include "ui/lang/language_table.h"
#include "ui/lang/module_context.h"
#include "ui/pages/advanced_dialog.h"
#include "ui/pages/layout_preview.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/page_pictures.h"

namespace korla::ui {
namespace {

// Stored in data->CurrentPage to tell whether this page was the last one active.
constexpr int kPageNumber = 3;
// The poster value of MultipleUp, beside the page counts 1, 2, 4 and 9.
constexpr SHORT kPoster = 22;

enum : int {
  kZoom = 1025,
  kPagesPerSheet = 1044,
  kPageOrder = 1046,
  kOrderLabel = 1047,
  kDefaults = 1064,
  kPreview = 1067,
  kPortrait = 1125,
  kLandscape = 1240,
  kBorder = 1393,
  kBorderLabel = 1409,
  kZoomIcon = 1452,
  kAdvanced = 1413,
};

// Each entry pairs a language string with the item's data value. The pages list's order must match
// kByPosition in OnPagesPerSheet and NupListPosition.
constexpr ChoiceEntry kPagesChoices[] = {{195, 1}, {143, 2}, {144, 4}, {145, 9}, {147, kPoster}};
constexpr ChoiceEntry kBorderChoices[] = {{4028, 0}, {4029, 1}};
constexpr ChoiceEntry kTwoUpPortrait[] = {{154, 0}, {155, 1}};
constexpr ChoiceEntry kTwoUpLandscape[] = {{410, 0}, {412, 1}};
// The many-up orders start at 2, which ShowPageOrderChoices stores for 4 and 9 pages a sheet.
constexpr ChoiceEntry kManyUpOrders[] = {{150, 2}, {151, 3}, {152, 4}, {153, 5}};

constexpr std::pair<int, UINT> kLabels[] = {{1408, 4020}, {kBorderLabel, 4021}, {1043, 1204}, {1410, 4022},
                                            {1411, 1057}, {kPortrait, 4023},    {kLandscape, 4024}, {kOrderLabel, 1015},
                                            {kDefaults, 1011}, {kAdvanced, 4046}};
constexpr std::pair<int, DWORD> kHelpContexts[] = {{kPagesPerSheet, 1172}, {kBorder, 1172}, {kPageOrder, 1172},
                                                   {kZoom, 1172},          {kLandscape, 1165}, {kPortrait, 1165},
                                                   {kAdvanced, 1125},      {kDefaults, 2004}};
constexpr DWORD kSheetHelpContext = 506;
constexpr int kNoPermissionDisabled[] = {1015, 1043, kOrderLabel, kPagesPerSheet, kZoom, kDefaults, 1443};

DEVMODEW& Public(DriverUIData* data) { return *data->Fields.Public; }
PrivateDevmode& Private(DriverUIData* data) { return *data->Fields.Private; }
// Falls back to the process's language module when the data has none.
HMODULE Language(DriverUIData* data) { return data->LanguageDll ? data->LanguageDll : ProcessLanguageDll(); }

void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }
void Redraw(HWND page, int id) { InvalidateRect(GetDlgItem(page, id), nullptr, TRUE); }
LRESULT ToList(HWND page, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageW(page, id, message, wParam, lParam);
}

void ResetLayoutFavoriteName(DriverUIData* data) {
  WCHAR untitled[kUntitledChars];
  LoadLangString(ProcessLanguageDll() ? ProcessLanguageDll() : data->LanguageDll, 5005, untitled, kUntitledChars);
  // Cuts the loaded name at 23 characters.
  untitled[23] = 0;
  CopyToField(Private(data).FavoriteName, FieldText(untitled));
}

void ShowLayoutMessage(HWND page, DriverUIData* data, UINT id) { ShowLanguageBox(page, Language(data), id, 5004); }

// The warning icon shows exactly while the zoom edit is disabled. Disabling also shows 100 in the
// edit without changing the stored Zoom.
void EnableScaling(HWND page, bool on) {
  EnableWindow(GetDlgItem(page, kZoom), on);
  ShowWindow(GetDlgItem(page, kZoomIcon), on ? SW_HIDE : SW_SHOW);
  if (!on) SetDlgItemInt(page, kZoom, 100, FALSE);
}

void ApplyNupEnabling(HWND page, DriverUIData* data, int pages) {
  // Counts from 2 to 20 are several pages a sheet: the order and border lists are on and zoom is
  // off. Counts of 1, 0 or poster (22) are single: the border goes back to its first choice, and
  // zoom is enabled unless the count is poster or Negative is set.
  const bool single = pages < 2 || pages > 20;
  for (int id : {kPageOrder, kOrderLabel, kBorder, kBorderLabel}) EnableWindow(GetDlgItem(page, id), !single);
  if (single) {
    ToList(page, kBorder, CB_SETCURSEL, 0);
    EnableScaling(page, pages != kPoster && Private(data).Negative == 0);
  } else {
    EnableScaling(page, false);
  }
}

// For 2 up the choices follow the orientation. Any other count shows the many-up orders, and 4 or
// 9 up also reset PageOrder to 2. The first item always ends selected.
void ShowPageOrderChoices(HWND page, DriverUIData* data, int pages) {
  if (pages == 2) {
    if (Public(data).dmOrientation == DMORIENT_LANDSCAPE)
      FillChoiceList(page, kPageOrder, Language(data), kTwoUpLandscape);
    else
      FillChoiceList(page, kPageOrder, Language(data), kTwoUpPortrait);
  } else {
    FillChoiceList(page, kPageOrder, Language(data), kManyUpOrders);
    if (pages == 4 || pages == 9) Private(data).PageOrder = 2;
  }
  ToList(page, kPageOrder, CB_SETCURSEL, 0);
  ShowWindow(GetDlgItem(page, kPageOrder), SW_SHOW);
}

// The order list for the pages a sheet in force, with the order selected.
void FillPageOrderList(HWND page, DriverUIData* data) {
  const PrivateDevmode& priv = Private(data);
  // Two-up selects by position, since its stored order is 0 or 1. For 4 and 9 up the item whose
  // data equals PageOrder is selected. Other counts only fill the list.
  if (priv.MultipleUp == 2) {
    ShowPageOrderChoices(page, data, 2);
    ToList(page, kPageOrder, CB_SETCURSEL, static_cast<WPARAM>(priv.PageOrder));
  } else {
    FillChoiceList(page, kPageOrder, Language(data), kManyUpOrders);
    if (priv.MultipleUp == 4 || priv.MultipleUp == 9)
      ToList(page, kPageOrder, CB_SETCURSEL, static_cast<WPARAM>(FindItemByData(page, kPageOrder, priv.PageOrder)));
  }
}

void CheckOrientation(LayoutPageState& state, DriverUIData* data) {
  state.Orientation.Select(Public(data).dmOrientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait);
}

// Attaches the controls again on every call. The orientation buttons are added to the group only
// once, tracked by state.Bound, so repeated binding does not duplicate members. The zoom edit is
// enabled only when Negative is 0 and there is at most one page a sheet.
void BindLayoutPageControls(LayoutPageState& state, HWND page, DriverUIData* data) {
  state.Page = page;
  state.PagesPerSheet.Attach(page, kPagesPerSheet);
  state.Border.Attach(page, kBorder);
  state.PageOrder.Attach(page, kPageOrder);
  state.Landscape.Attach(page, kLandscape);
  state.Portrait.Attach(page, kPortrait);
  state.Orientation.Attach(page, kPortrait);
  if (!state.Bound) {
    state.Orientation.Add(&state.Landscape);
    state.Orientation.Add(&state.Portrait);
    state.Bound = true;
  }
  state.Zoom.Attach(page, kZoom);
  state.Orientation.Select(kPortrait);
  // A minimum just under 25 lets 25 itself pass the float comparisons, and clamped values still
  // truncate to 25. Three characters cover 400.
  state.Zoom.Configure(24.99999f, 400.0f, 0, 3, false);
  FillChoiceList(page, kPagesPerSheet, Language(data), kPagesChoices);
  FillPageOrderList(page, data);
  FillChoiceList(page, kBorder, Language(data), kBorderChoices);
  state.Zoom.SetValue(Private(data).Zoom);
  CheckOrientation(state, data);
  PrepareWarningIcon(page, kZoomIcon, data);
  state.ZoomTip = AddToolTip(page, kZoomIcon, data);
  EnableWindow(GetDlgItem(page, kZoom), Private(data).Negative == 0 && Private(data).MultipleUp <= 1);
}

void InitLayoutPage(HWND page, DriverUIData* data) {
  SetPageTexts(page, Language(data), 126, kLabels);
  LayoutPageState* state = GetLayoutPageState();
  if (!state) return;
  // Loads two pictures into their static controls and skips any that fail to load.
  for (auto [id, bitmap] : {std::pair{1450, 4026}, std::pair{1449, 4027}})
    if (HBITMAP picture = LoadBitmapW(data->PictureDll, MAKEINTRESOURCEW(bitmap)))
      SendDlgItemMessageW(page, id, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
  BindLayoutPageControls(*state, page, data);
}

// Refusals are checked in this order. Poster with one of the listed duplex values falls back to
// one page a sheet. Poster with a watermark is refused. Negative allows only 1 or poster, and a
// zoom other than 100 allows only 1. A refusal clears the selection and changes nothing. A new
// count resets the order, and for 1 and poster the border too.
void OnPagesPerSheet(HWND page, DriverUIData* data) {
  static constexpr SHORT kByPosition[] = {1, 2, 4, 9, kPoster};
  const auto position = ToList(page, kPagesPerSheet, CB_GETCURSEL);
  // A failed or unexpected position counts as one page a sheet.
  const SHORT pages = position >= 0 && position < 5 ? kByPosition[position] : 1;
  PrivateDevmode& priv = Private(data);
  const DEVMODEW& pub = Public(data);
  // With no selection, the next draw of the list's edit area has itemID -1, and DrawLayoutListItem
  // then selects the position of MultipleUp. So the list always ends showing the count in force.
  auto clearSelection = [&] { ToList(page, kPagesPerSheet, CB_SETCURSEL, static_cast<WPARAM>(-1)); };
  if (pages == kPoster) {
    if (pub.dmDuplex == 2 || pub.dmDuplex == 3 || pub.dmDuplex == 5 || priv.Duplex == 5) {
      if (data->LanguageDll) ShowPosterDuplexWarning(page, data);
      priv.MultipleUp = 1;
      priv.PageBorder = 0;
      priv.PageOrder = 0;
      ShowPageOrderChoices(page, data, 1);
      ApplyNupEnabling(page, data, 1);
      ToList(page, kPageOrder, CB_SETCURSEL, 0);
      clearSelection();
      ToList(page, kBorder, CB_SETCURSEL, 0);
      ResetLayoutFavoriteName(data);
      Redraw(page, kPageOrder);
      Redraw(page, kPreview);
      Changed(page);
      return;
    }
    if (priv.Watermark.Index > 0) {
      if (data->LanguageDll) ShowLayoutMessage(page, data, 2068);
      clearSelection();
      return;
    }
  }
  if (priv.Negative == 1) {
    if (pages != 1 && pages != kPoster) {
      ShowLayoutMessage(page, data, 5048);
      clearSelection();
      return;
    }
    EnableScaling(page, false);
  }
  if (priv.Zoom != 100 && pages != 1) {
    ShowLayoutMessage(page, data, pages == kPoster ? 5045 : 5044);
    clearSelection();
    return;
  }
  // Picking the count already in force changes nothing.
  if (pages == priv.MultipleUp) return;
  priv.MultipleUp = pages;
  if (pages == 1 || pages == kPoster) {
    priv.PageBorder = 0;
    ToList(page, kBorder, CB_SETCURSEL, 0);
  }
  priv.PageOrder = 0;
  ShowPageOrderChoices(page, data, pages);
  ApplyNupEnabling(page, data, pages);
  ToList(page, kPageOrder, CB_SETCURSEL, 0);
  clearSelection();
  ResetLayoutFavoriteName(data);
  Redraw(page, kPageOrder);
  Redraw(page, kPreview);
  Changed(page);
}

// Two-up stores the list position. Other counts store the item data, so the third many-up entry
// stores 4.
void OnOrder(HWND page, DriverUIData* data) {
  const auto position = ToList(page, kPageOrder, CB_GETCURSEL);
  if (position < 0) return;
  const auto value = static_cast<SHORT>(Private(data).MultipleUp == 2
                                            ? position
                                            : ToList(page, kPageOrder, CB_GETITEMDATA, static_cast<WPARAM>(position)));
  if (Private(data).PageOrder == value) return;
  Private(data).PageOrder = value;
  ResetLayoutFavoriteName(data);
  Redraw(page, kPreview);
  Changed(page);
}

void OnBorder(HWND page, DriverUIData* data) {
  const auto position = ToList(page, kBorder, CB_GETCURSEL);
  // The border's position equals its stored value, 0 or 1.
  if (position < 0 || Private(data).PageBorder == position) return;
  Private(data).PageBorder = static_cast<SHORT>(position);
  ResetLayoutFavoriteName(data);
  Redraw(page, kPreview);
  Changed(page);
}

// Reads and writes dmOrientation through the field helpers and stops on failure or when nothing
// changes. For 2 up the order choices follow the new orientation and PageOrder goes back to 0.
void OnOrientation(HWND page, DriverUIData* data, int id) {
  const SHORT wanted = id == kLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  SHORT orientation = 0;
  if (FAILED(GetPublicField(&data->Fields, DM_ORIENTATION, &orientation)) || orientation == wanted) return;
  if (FAILED(SetPublicField(&data->Fields, DM_ORIENTATION, wanted))) return;
  for (int control : {kPageOrder, kPagesPerSheet, kPreview}) Redraw(page, control);
  ResetLayoutFavoriteName(data);
  Changed(page);
  if (Private(data).MultipleUp == 2) {
    ShowPageOrderChoices(page, data, 2);
    Private(data).PageOrder = 0;
    Redraw(page, kPreview);
  }
}

// Answers 0 for text that is not a number, and every caller treats 0 as out of range.
int ParsedZoom(LayoutPageState& state, HWND page) {
  WCHAR buffer[260] = {};
  GetDlgItemTextW(page, kZoom, buffer, 260);
  std::u16string text(buffer);
  int zoom = 0;
  return state.Zoom.ParseValue(&zoom, text) == 1 ? zoom : 0;
}

void OnZoom(LayoutPageState& state, HWND page, DriverUIData* data, int code) {
  if (code == EN_CHANGE) {
    // The page fills the edit itself on start, on return and while the zoom
    // is closed (then disabled): only a new number typed there is a change.
    if (!IsWindowEnabled(GetDlgItem(page, kZoom)) || state.Zoom.CheckTyping() != 1) return;
    const int zoom = ParsedZoom(state, page);
    // Only a typed value from 25 to 400 that differs from the stored Zoom is taken.
    if (zoom < 25 || zoom > 400 || zoom == Private(data).Zoom) return;
    Private(data).Zoom = static_cast<SHORT>(zoom);
    Redraw(page, kPreview);
    Changed(page);
  } else if (code == EN_KILLFOCUS) {
    if (state.Zoom.CheckRange() != 1) return;
    const int zoom = ParsedZoom(state, page);
    if (zoom != Private(data).Zoom && zoom >= 25 && zoom <= 400) {
      SetPublicField(&data->Fields, DM_SCALE, static_cast<SHORT>(zoom));  // Zoom and dmScale stay equal
      Private(data).Zoom = static_cast<SHORT>(zoom);
      Changed(page);
      ResetLayoutFavoriteName(data);
      Redraw(page, kPreview);
    }
    // The edit is rewritten from Zoom, so it ends showing the value in force: an accepted 150
    // stays, and a refused 0 gives way to the previous zoom.
    state.Zoom.SetValue(Private(data).Zoom);
  }
}

// Returns to one page a sheet, the first order and border, portrait, and 100 in both Zoom and
// dmScale. The zoom edit is left enabled only when Negative is 0 or less.
void RestoreLayoutDefaults(LayoutPageState& state, HWND page, DriverUIData* data) {
  PrivateDevmode& priv = Private(data);
  ToList(page, kPagesPerSheet, CB_SETCURSEL, 0);
  priv.MultipleUp = 1;
  ApplyNupEnabling(page, data, 1);
  ToList(page, kPageOrder, CB_SETCURSEL, 0);
  priv.PageOrder = 0;
  priv.PageBorder = 0;
  ToList(page, kBorder, CB_SETCURSEL, 0);
  state.Orientation.Select(kPortrait);
  Public(data).dmOrientation = DMORIENT_PORTRAIT;
  state.Zoom.SetValue(100);
  SetPublicField(&data->Fields, DM_SCALE, 100);
  priv.Zoom = 100;
  EnableScaling(page, true);
  EnableScaling(page, priv.Negative <= 0);
  SendDlgItemMessageW(page, kZoom, EM_SETREADONLY, FALSE, 0);
  Redraw(page, kPagesPerSheet);
}

// The order and border lists are enabled only when the count's position in the pages list is above
// 0, which means any count but one page a sheet.
void RefreshLayoutPage(LayoutPageState& state, HWND page, DriverUIData* data) {
  const PrivateDevmode& priv = Private(data);
  const int pages = FindItemByData(page, kPagesPerSheet, priv.MultipleUp);
  if (pages >= 0) ToList(page, kPagesPerSheet, CB_SETCURSEL, static_cast<WPARAM>(pages));
  FillPageOrderList(page, data);
  if (int border = FindItemByData(page, kBorder, priv.PageBorder); border >= 0)
    ToList(page, kBorder, CB_SETCURSEL, static_cast<WPARAM>(border));
  EnableWindow(GetDlgItem(page, kPageOrder), pages > 0);
  EnableWindow(GetDlgItem(page, kBorder), pages > 0);
  state.Zoom.SetValue(priv.Zoom);
  CheckOrientation(state, data);
}

// Checks only with one page a sheet and ScaleFlag 2. An empty text or a zoom outside 25 to 400
// puts 1 in DWLP_MSGRESULT, which keeps the page active. Otherwise a changed zoom is stored in
// ScaleRadio.
LRESULT OnKillActive(LayoutPageState& state, HWND page, DriverUIData* data) {
  PrivateDevmode& priv = Private(data);
  if (priv.MultipleUp > 1 || priv.ScaleFlag != 2) return 0;
  WCHAR text[21] = {};
  GetDlgItemTextW(page, kZoom, text, 21);
  BOOL read = FALSE;
  int zoom = static_cast<int>(GetDlgItemInt(page, kZoom, &read, TRUE));
  // When GetDlgItemInt cannot read the text, the edit's own parser is tried.
  if (!read) zoom = ParsedZoom(state, page);
  if (text[0] == 0 || zoom < 25 || zoom > 400) {
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
    return 1;
  }
  if (priv.ScaleRadio != zoom) {
    priv.ScaleRadio = zoom;
    Changed(page);
    state.Zoom.SetValue(zoom);
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return 0;
}

// The zoom icon's tip lists one reason for each condition that holds: Negative set, more than one
// page a sheet, or poster.
void TooltipText(DriverUIData* data, NMTTDISPINFOW& info) {
  std::vector<UINT> reasons;
  if (Private(data).Negative == 1) reasons.push_back(5047);
  if (Private(data).MultipleUp != 1) reasons.push_back(5043);
  SetJoinedTipText(info, Language(data), reasons);
}

LRESULT OnLayoutNotify(HWND page, DriverUIData* data, NMHDR& header) {
  LayoutPageState* state = GetLayoutPageState();
  if (!state || !data) return 0;
  // Notifications common to the sheet's pages are answered first.
  if (auto answer = OnCommonSheetNotify(page, data, header.code, kSheetHelpContext)) return *answer;
  switch (header.code) {
    case PSN_SETACTIVE:
      // The controls are refreshed only when CurrentPage names another page, and CurrentPage is
      // then set to this page.
      if (data->CurrentPage != kPageNumber) {
        RefreshLayoutPage(*state, page, data);
        ApplyNupEnabling(page, data, Private(data).MultipleUp);
        EnableScaling(page, Private(data).Negative == 0 && Private(data).MultipleUp < 2);
        data->CurrentPage = kPageNumber;
      }
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return 0;
    case PSN_KILLACTIVE:
      return OnKillActive(*state, page, data);
    case TTN_GETDISPINFOW:
      // Only the zoom icon's tip is filled here.
      if (header.hwndFrom == state->ZoomTip) TooltipText(data, reinterpret_cast<NMTTDISPINFOW&>(header));
      return 0;
    default:
      return 0;
  }
}

void OnLayoutCommand(HWND page, DriverUIData* data, int id, int code) {
  LayoutPageState* state = GetLayoutPageState();
  if (!state || !data) return;
  switch (id) {
    case kPagesPerSheet:
      if (code == CBN_SELCHANGE) OnPagesPerSheet(page, data);
      return;
    case kPageOrder:
      if (code == CBN_SELCHANGE) OnOrder(page, data);
      return;
    case kBorder:
      if (code == CBN_SELCHANGE) OnBorder(page, data);
      return;
    case kLandscape:
    case kPortrait:
      OnOrientation(page, data, id);
      return;
    case kZoom:
      OnZoom(*state, page, data, code);
      return;
    // The advanced dialog works on the same data, so afterwards the page is refreshed from the
    // devmode and marked changed.
    case kAdvanced: {
      {
        ModuleContextScope context;
        DialogBoxParamW(data->LanguageDll, MAKEINTRESOURCEW(1049), page, AdvancedDlgProc, reinterpret_cast<LPARAM>(data));
      }
      RefreshLayoutPage(*state, page, data);
      ApplyNupEnabling(page, data, Private(data).MultipleUp);
      Redraw(page, kPreview);
      Changed(page);
      return;
    }
    case kDefaults:
      RestoreLayoutDefaults(*state, page, data);
      Redraw(page, kPreview);
      Changed(page);
      SetFocus(GetDlgItem(page, kDefaults));
      return;
    default:
      return;
  }
}

// The item's position in kPagesChoices. Unknown counts give 0, the one-page item.
int NupListPosition(SHORT pages) {
  switch (pages) {
    case 2: return 1;
    case 4: return 2;
    case 9: return 3;
    case kPoster: return 4;
    default: return 0;
  }
}

// Handles both lists. An item of -1, which is the edit area with no selection, first restores the
// selection from the settings in force and asks the list to redraw. Items of the pages list may
// show the count in force in place of the selection and may carry a mark bitmap.
void DrawLayoutListItem(LayoutPageState& state, HWND page, DriverUIData* data, const DRAWITEMSTRUCT& item) {
  // Selecting an item below redraws the list; that drawing must not come back here.
  if (state.DrawingList) return;
  state.DrawingList = true;
  const PrivateDevmode& priv = Private(data);
  bool drawn = false;
  if (item.itemID == static_cast<UINT>(-1)) {
    if (item.CtlID == kPagesPerSheet && ToList(page, kPagesPerSheet, CB_GETCOUNT) > 0)
      ToList(page, kPagesPerSheet, CB_SETCURSEL, static_cast<WPARAM>(NupListPosition(priv.MultipleUp)));
    else if (item.CtlID == kPageOrder)
      FillPageOrderList(page, data);
    Redraw(page, static_cast<int>(item.CtlID));
    // A 12-point line in device pixels is 96 * 12 / 72 = 16 at 96 dpi, which is under 25, so the
    // item counts as drawn and nothing more is painted. At 200 dpi the line is 33 pixels and
    // drawing goes on.
    drawn = GetDeviceCaps(item.hDC, LOGPIXELSY) * 12 / 72 < 25;
  }
  if (!drawn && item.CtlID == kPagesPerSheet) {
    const int inForce = NupListPosition(priv.MultipleUp);
    const auto selected = ToList(page, kPagesPerSheet, CB_GETCURSEL);
    WCHAR replacement[256] = {};
    // In the edit area, when the selected position differs from the count in force, the text of
    // the count in force is drawn instead.
    if ((item.itemState & ODS_COMBOBOXEDIT) && selected != inForce)
      LoadLangString(Language(data), kPagesChoices[inForce].StringId, replacement, 256);
    // The mark goes on items other than the first and the one in force while OverlayFlag or either
    // reserved field is set.
    const bool marked = (priv.OverlayFlag != 0 || priv.Reserved2[0] || priv.Reserved2[1]) && item.itemID != 0 &&
                        static_cast<int>(item.itemID) != inForce && item.itemID != static_cast<UINT>(-1);
    HBITMAP mark = marked ? LoadBitmapW(data->LanguageDll, MAKEINTRESOURCEW(118)) : nullptr;
    DrawChoiceItem(item, mark, replacement);
    if (mark) DeleteObject(mark);
  } else if (!drawn) {
    DrawChoiceItem(item, nullptr, nullptr);
  }
  state.DrawingList = false;
}

void DrawLayoutItem(HWND page, DriverUIData* data, const DRAWITEMSTRUCT& item) {
  LayoutPageState* state = GetLayoutPageState();
  if (item.CtlID == kPagesPerSheet || item.CtlID == kPageOrder) {
    if (state) DrawLayoutListItem(*state, page, data, item);
    return;
  }
  // The preview bitmap chosen from the settings is drawn scaled by Zoom; without a bitmap nothing
  // is drawn.
  if (item.CtlID == kPreview) {
    const WORD id = ChooseLayoutPreview(Public(data), Private(data));
    HBITMAP bitmap = id ? LoadBitmapW(data->PictureDll, MAKEINTRESOURCEW(id)) : nullptr;
    if (!bitmap) return;
    DrawZoomedPreview(item.hDC, POINT{item.rcItem.left, item.rcItem.top}, bitmap, Private(data).Zoom);
    DeleteObject(bitmap);
    return;
  }
  WORD id = 0;
  // Pictures 1387 and 1412 get no bitmap when the text reads right to left, and id 0 is passed on
  // then.
  if (item.CtlID == 1387 && !ReadsRightToLeft()) id = 4026;
  if (item.CtlID == 1388) id = 901;
  if (item.CtlID == 1412 && !ReadsRightToLeft()) id = 4027;
  DrawItemPicture(item, data, id);
}

}  // namespace

INT_PTR CALLBACK LayoutPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The property sheet page's lParam carries the DriverUIData; DWLP_USER keeps it for
      // PageUIData in later messages.
      auto* data = reinterpret_cast<DriverUIData*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
      if (data) InitLayoutPage(page, data);
      return TRUE;
    }
    case WM_SHOWWINDOW:
      // The controls are disabled again on every show while NoPermission is set.
      if (DriverUIData* data = PageUIData(page); data && data->NoPermission)
        EnableControls(page, kNoPermissionDisabled, false);
      return FALSE;
    case WM_MEASUREITEM: {
      auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Only the two lists are measured here; FALSE reports other items as not handled.
      if (measure.CtlID != kPagesPerSheet && measure.CtlID != kPageOrder) return FALSE;
      MeasureChoiceItem(page, measure);
      return TRUE;
    }
    case WM_DRAWITEM:
      // Answers TRUE even when the page has no data to draw with.
      if (DriverUIData* data = PageUIData(page)) DrawLayoutItem(page, data, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_NOTIFY:
      return OnLayoutNotify(page, PageUIData(page), *reinterpret_cast<NMHDR*>(lParam));
    case WM_HELP:
      ShowContextHelp(page, *reinterpret_cast<const HELPINFO*>(lParam), kHelpContexts);
      return TRUE;
    case WM_COMMAND:
      OnLayoutCommand(page, PageUIData(page), LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace korla::ui
