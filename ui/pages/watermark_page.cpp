/*
 * Runs the watermark page of the printer property sheet. It shows a list box of stored watermarks;
 * the chosen entry is written into the DEVMODE's private WatermarkData field. Buttons open the
 * text and image editors or delete an entry, and there is a first-page-only box and an owner-drawn
 * preview. The dialog procedure passes commands, notifications and drawing to handlers that share
 * the process's WatermarkPageState (the page, the preview control and whether the queue is local)
 * and the DriverUIData it keeps in DWLP_USER. List items carry each entry's Index as item data,
 * but the handlers find entries by name. Applying copies a bitmap entry's file into the Config
 * folder and frees the face cache.
 */
#include "ui/pages/watermark_page.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/environment.h"
#include "platform/kernel/version.h"
#include "platform/shell/known_folders.h"
#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/language_dll.h"
#include "ui/dll/page_states.h"
#include "ui/lang/language_table.h"
#include "ui/lang/module_context.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/page_pictures.h"
#include "ui/pages/watermark_bitmap.h"
#include "ui/pages/watermark_editors.h"
#include "ui/pages/watermark_faces.h"
#include "ui/pages/watermark_list.h"
#include "ui/pages/watermark_preview.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

constexpr int kPageNumber = 4;
// When MultipleUp has this value, any entry other than entry 0 is refused.
constexpr SHORT kPosterUp = 22;

enum : int {
  kDefaults = 1064,
  kDelete = 1066,
  kList = 1145,
  kEdit = 1182,
  kNewText = 1185,
  kNewBitmap = 1186,
  kPortraitPreview = 1193,
  kFirstPageOnly = 1195,
  kOverlayName = 1199,
  kLandscapePreview = 1350,
};

constexpr UINT kTitleId = 224;
constexpr std::pair<int, UINT> kLabels[] = {{1192, 1139}, {kNewText, 1140}, {kNewBitmap, 1141}, {kEdit, 4030},
                                            {kDelete, 1044}, {kFirstPageOnly, 1142}, {1196, 1143}, {kDefaults, 1011}};
constexpr std::pair<int, DWORD> kHelpContexts[] = {{kList, 1180},     {kEdit, 1180},     {kDelete, 1180},
                                                   {kFirstPageOnly, 1737}, {kNewText, 1181}, {kNewBitmap, 1181},
                                                   {kDefaults, 2006}};
constexpr DWORD kSheetHelpContext = 513;
constexpr UINT kStoreFullId = 2057, kConnectionId = 2058, kNotLoadedId = 2066;
// Preview control sizes in pixels, as passed to SetWindowPos.
constexpr SIZE kPortraitSize{117, 163}, kLandscapeSize{155, 119};
constexpr int kOverlayChars = 127;
constexpr int kFavoriteChars = 23;

// Fields.Private must be set.
PrivateDevmode& Private(DriverUIData* data) { return *data->Fields.Private; }
HMODULE Language(DriverUIData* data) { return data->LanguageDll ? data->LanguageDll : ProcessLanguageDll(); }
// PSM_CHANGED tells the sheet that the page has changes, which enables Apply.
void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }
LRESULT ToList(HWND page, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageW(page, kList, message, wParam, lParam);
}

WatermarkData CurrentWatermark(DriverUIData* data) {
  WatermarkData current{};
  // Falls back to entry 0 when the DEVMODE has no readable field.
  if (FAILED(GetPrivateField(&data->Fields, "WatermarkData", &current, sizeof current)))
    current = LocalizedBuiltInWatermark(0);
  TerminateWatermarkTexts(current);
  return current;
}

void SetWatermark(DriverUIData* data, const WatermarkData& record) {
  SetPrivateField(&data->Fields, "WatermarkData", &record, sizeof record);
}

void ResetFavoriteName(DriverUIData* data) {
  // Uses "Untitled" unless the language module supplies its own name, cut to 23 characters.
  WCHAR untitled[kUntitledChars] = u"Untitled";
  if (data->LanguageDll) GetUntitledName(untitled, data);
  CopyToField(Private(data).FavoriteName, FieldText(untitled).substr(0, kFavoriteChars));
}

void RedrawPreview(const WatermarkPageState& state) {
  InvalidateRect(GetDlgItem(state.Page, state.PreviewControl), nullptr, FALSE);
}

void ShowPosterWatermarkWarning(HWND window, DriverUIData* data) {
  if (data->LanguageDll) ShowLanguageBox(window, data->LanguageDll, 2067, 5004);
}

RECT RectInPage(HWND page, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Puts each preview at its size where the template placed the portrait one,
// centred vertically on it, or on control 1192 when the language reads right
// to left.
void PlacePreviews(HWND page) {
  HWND portrait = GetDlgItem(page, kPortraitPreview), anchor = ReadsRightToLeft() ? GetDlgItem(page, 1192) : nullptr;
  // Both previews take the portrait preview's left edge and centre on the anchor's middle. For a
  // portrait preview from 50 to 213 the middle is 131, so the landscape preview's top is 131 - 59
  // = 72.
  const RECT own = RectInPage(page, portrait), centre = anchor ? RectInPage(page, anchor) : own;
  const int middle = (centre.top + centre.bottom) / 2;
  for (auto [id, size] : {std::pair{kPortraitPreview, kPortraitSize}, std::pair{kLandscapePreview, kLandscapeSize}})
    SetWindowPos(GetDlgItem(page, id), nullptr, own.left, middle - size.cy / 2, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void EnableWatermarkControls(HWND page, SHORT index) {
  EnableControls(page, std::array<int, 3>{kList, kNewText, kNewBitmap}, true);
  // Edit and delete are only for user entries above Index 2. The first-page box is unchecked and
  // disabled for entry 0.
  EnableControls(page, std::array<int, 2>{kEdit, kDelete}, index > 2);
  if (index > 0) {
    EnableWindow(GetDlgItem(page, kFirstPageOnly), TRUE);
  } else {
    CheckDlgButton(page, kFirstPageOnly, BST_UNCHECKED);
    EnableWindow(GetDlgItem(page, kFirstPageOnly), FALSE);
  }
}

void FillWatermarkList(HWND page, DriverUIData* data) {
  const std::vector<WatermarkData> sorted = SortWatermarkStore(ReadWatermarkList(Language(data)));
  ToList(page, LB_RESETCONTENT);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Items are placed in sorted order, and each one's item data is its Index.
    ToList(page, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(sorted[i].Name));
    ToList(page, LB_SETITEMDATA, i, static_cast<LPARAM>(sorted[i].Index));
  }
}

// Selects the stored entry of the DEVMODE's watermark, or entry 0 when none matches.
void SelectWatermarkByIndex(HWND page, DriverUIData* data) {
  const WatermarkData current = CurrentWatermark(data);
  const std::vector<WatermarkData> list = ReadWatermarkList(Language(data));
  // Both Index and name must match. Positions follow ReadWatermarkList's order; with no match,
  // entry 0 is selected and written to the DEVMODE.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Index == current.Index && FieldText(list[i].Name) == FieldText(current.Name)) {
      ToList(page, LB_SETCURSEL, i);
      return;
    }
  ToList(page, LB_SETCURSEL, 0);
  SetWatermark(data, LocalizedBuiltInWatermark(0));
}

void ShowOverlayName(HWND page, DriverUIData* data) {
  std::u16string name(FieldText(Private(data).OverlayFileName));
  // The extension is dropped: "Form.ovl" shows as "Form".
  if (const auto point = name.rfind(u'.'); point != std::u16string::npos) name.erase(point);
  SendDlgItemMessageW(page, kOverlayName, EM_LIMITTEXT, kOverlayChars, 0);
  SetDlgItemTextW(page, kOverlayName, name.substr(0, kOverlayChars).c_str());
}

void CheckFirstPageOnly(HWND page, DriverUIData* data) {
  SHORT first = 0;
  // A missing field reads as unchecked.
  if (FAILED(GetPrivateField(&data->Fields, "FirstPageOnly", &first, sizeof first))) first = 0;
  CheckDlgButton(page, kFirstPageOnly, first ? BST_CHECKED : BST_UNCHECKED);
}

void InitWatermarkPage(WatermarkPageState& state, HWND page, DriverUIData* data) {
  state.Page = page;
  SetPageTexts(page, Language(data), kTitleId, kLabels);
  // Localising first gives a fallback entry 0 the language's name.
  LocalizeBuiltInWatermarks(Language(data));
  state.PreviewControl = PreviewControlFor(data);
  ShowPreviewControl(page, data);
  // Writing the read record back leaves the DEVMODE holding the fallback or the terminated copy.
  SetWatermark(data, CurrentWatermark(data));
  // The list is filled before selecting, because selection works by position.
  FillWatermarkList(page, data);
  SelectWatermarkByIndex(page, data);
  CheckFirstPageOnly(page, data);
  EnableWatermarkControls(page, CurrentWatermark(data).Index);
  // Queue locality is cached here; bitmap entries need a local queue.
  state.LocalQueue = LocalQueue(data->Printer);
  ShowOverlayName(page, data);
  // Marks this page as current, so the PSN_SETACTIVE that follows does not initialise it again.
  data->CurrentPage = kPageNumber;
  RedrawPreview(state);
}

// Deletes the selected item and falls back to entry 0.
void RemoveSelectedWatermark(HWND page, DriverUIData* data) {
  const auto selected = ToList(page, LB_GETCURSEL);
  if (selected >= 0) ToList(page, LB_DELETESTRING, static_cast<WPARAM>(selected));
  ToList(page, LB_SETCURSEL, 0);
  const std::vector<WatermarkData> list = ReadWatermarkList(Language(data));
  // Falls back to the store's first record, or to entry 0 when the store is empty.
  SetWatermark(data, list.empty() ? LocalizedBuiltInWatermark(0) : list.front());
}

std::u16string SelectedText(HWND page) {
  const auto selected = ToList(page, LB_GETCURSEL);
  // A name of 64 or more characters reads as empty and so matches no entry.
  if (selected < 0 || ToList(page, LB_GETTEXTLEN, static_cast<WPARAM>(selected)) >= 64) return {};
  WCHAR text[64] = {};
  ToList(page, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
  return std::u16string(FieldText(text));
}

void FallBackToFirst(HWND page, DriverUIData* data, const std::vector<WatermarkData>& list) {
  ToList(page, LB_SETCURSEL, 0);
  SetWatermark(data, list.front());
}

void ChooseListedWatermark(WatermarkPageState& state, HWND page, DriverUIData* data) {
  const std::vector<WatermarkData> list = ReadWatermarkList(Language(data));
  const std::u16string name = SelectedText(page);
  const auto found = std::find_if(list.begin(), list.end(), [&](const WatermarkData& r) { return FieldText(r.Name) == name; });
  const SHORT previous = CurrentWatermark(data).Index;
  // An unknown name, or the same Index as the current watermark, changes nothing.
  if (found == list.end() || found->Index == previous) return;
  // A bitmap on a queue that is not local, or any entry above 0 while MultipleUp is kPosterUp,
  // falls back to the first stored record with a warning.
  if (found->Type == 2 && !state.LocalQueue) {
    FallBackToFirst(page, data, list);
    ShowPageWarning(page, kConnectionId);
  } else if (found->Index > 0 && Private(data).MultipleUp == kPosterUp) {
    FallBackToFirst(page, data, list);
    ShowPosterWatermarkWarning(page, data);
  } else {
    SetWatermark(data, *found);
  }
  const WatermarkData chosen = CurrentWatermark(data);
  // When a fallback left the same Index, nothing is marked as changed.
  if (chosen.Index == previous) return;
  ResetFavoriteName(data);
  if (chosen.Type == 2) {
    BitmapLoad load = BitmapLoad::Absent;
    // The bitmap is loaded only as a test and freed at once.
    if (HBITMAP bitmap = LoadWatermarkBitmap(FieldText(chosen.FileName), &load)) {
      DeleteObject(bitmap);
    } else {
      ShowPageWarning(page, kNotLoadedId);
      // A file that is merely not there (a drive or share gone) keeps its entry.
      if (load == BitmapLoad::NotBitmap) {
        // A file that is not a bitmap loses its entry from both the store and the list; any other
        // failure only selects entry 0.
        CWatermarkStore store;
        store.DeleteItem(chosen.Name);
        RemoveSelectedWatermark(page, data);
      } else {
        ToList(page, LB_SETCURSEL, 0);
        SetWatermark(data, LocalizedBuiltInWatermark(0));
      }
    }
  }
  EnableWatermarkControls(page, CurrentWatermark(data).Index);
  RedrawPreview(state);
  Changed(page);
}

void AfterEditor(WatermarkPageState& state, HWND page, DriverUIData* data, bool resetFavorite) {
  FillWatermarkList(page, data);
  SelectWatermarkByIndex(page, data);
  EnableWatermarkControls(page, CurrentWatermark(data).Index);
  RedrawPreview(state);
  if (resetFavorite) ResetFavoriteName(data);
}

void OpenEditor(WatermarkPageState& state, HWND page, DriverUIData* data, bool existing, bool text, bool resetFavorite) {
  // The existing flag makes the editor load the DEVMODE's record and replace the stored entry
  // rather than add one.
  WatermarkDialogParam param{static_cast<BYTE>(existing ? 1 : 0), data};
  INT_PTR result = 0;
  {
    // The modal dialog runs inside ModuleContextScope. It uses template 646 for text and 647 for
    // bitmap from the language module.
    ModuleContextScope context;
    result = DialogBoxParamW(Language(data), MAKEINTRESOURCEW(text ? 646 : 647), page,
                             text ? TextWatermarkDlgProc : ImageWatermarkDlgProc, reinterpret_cast<LPARAM>(&param));
  }
  // Only OK refreshes the list; the page is marked as changed either way.
  if (result == IDOK) AfterEditor(state, page, data, resetFavorite);
  Changed(page);
}

void EditChosen(WatermarkPageState& state, HWND page, DriverUIData* data, bool resetFavorite) {
  WatermarkData current{};
  // With no DEVMODE record nothing opens. Type 1 opens the text editor and any other type the
  // image editor.
  if (FAILED(GetPrivateField(&data->Fields, "WatermarkData", &current, sizeof current))) return;
  OpenEditor(state, page, data, true, current.Type == 1, resetFavorite);
}

bool StoreHasRoom(HWND page) {
  CWatermarkStore store;
  // New entries are refused once the store holds kMaxStoreItems.
  if (store.GetItemCount() < kMaxStoreItems) return true;
  ShowPageWarning(page, kStoreFullId);
  return false;
}

void DeleteChosen(WatermarkPageState& state, HWND page, DriverUIData* data) {
  // Entries 0 to 2 are never deleted.
  if (CurrentWatermark(data).Index <= 2) return;
  const std::u16string name = SelectedText(page);
  CWatermarkStore store;
  store.DeleteItem(name.c_str());
  RemoveSelectedWatermark(page, data);
  // Controls are set as for entry 0, whichever record the fallback chose.
  EnableWatermarkControls(page, 0);
  RedrawPreview(state);
  SetFocus(GetDlgItem(page, kNewText));
  ResetFavoriteName(data);
  Changed(page);
}

void RestoreDefaults(WatermarkPageState& state, HWND page, DriverUIData* data) {
  ResetWatermarkDefaults(data);
  // ResetWatermarkDefaults leaves entry 0 with Index 0, so list position 0 is selected.
  ToList(page, LB_SETCURSEL, static_cast<WPARAM>(CurrentWatermark(data).Index));
  CheckFirstPageOnly(page, data);
  EnableWatermarkControls(page, CurrentWatermark(data).Index);
  ShowOverlayName(page, data);
  RedrawPreview(state);
  Changed(page);
  SetFocus(GetDlgItem(page, kDefaults));
}

void OnFirstPageOnly(HWND page, DriverUIData* data) {
  const SHORT checked = IsDlgButtonChecked(page, kFirstPageOnly) == BST_CHECKED ? 1 : 0;
  // Only a real change resets the favourite name and marks the sheet as changed.
  if (checked == Private(data).FirstPageOnly) return;
  Private(data).FirstPageOnly = checked;
  ResetFavoriteName(data);
  Changed(page);
}

void OnWatermarkCommand(WatermarkPageState& state, HWND page, DriverUIData* data, int id, int code) {
  switch (id) {
    case kList:
      if (code == LBN_SELCHANGE) ChooseListedWatermark(state, page, data);
      // A double click edits only list positions past 2.
      if (code == LBN_DBLCLK && ToList(page, LB_GETCURSEL) > 2) EditChosen(state, page, data, false);
      return;
    case kEdit:
      // The Edit button is only enabled for entries above Index 2.
      if (ToList(page, LB_GETCURSEL) > 0) EditChosen(state, page, data, true);
      return;
    case kNewText:
      if (StoreHasRoom(page)) OpenEditor(state, page, data, false, true, true);
      return;
    case kNewBitmap:
      // Bitmap entries need a local queue, which is checked before the store's room.
      if (!state.LocalQueue)
        ShowPageWarning(page, kConnectionId);
      else if (StoreHasRoom(page))
        OpenEditor(state, page, data, false, false, true);
      return;
    case kDelete:
      DeleteChosen(state, page, data);
      return;
    case kDefaults:
      RestoreDefaults(state, page, data);
      return;
    case kFirstPageOnly:
      OnFirstPageOnly(page, data);
      return;
    default:
      return;
  }
}

LRESULT OnWatermarkNotify(WatermarkPageState& state, HWND page, DriverUIData* data, const NMHDR& header) {
  switch (header.code) {
    case PSN_SETACTIVE:
      // The page is initialised again only when another page was current.
      if (data->CurrentPage != kPageNumber) InitWatermarkPage(state, page, data);
      data->CurrentPage = kPageNumber;
      // A result of 0 lets the activation go ahead.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return 0;
    case PSN_APPLY:
      // Apply copies the bitmap and frees the face cache, then also goes through the common sheet
      // handler.
      CopyWatermarkToConfig(CurrentWatermark(data));
      ReleaseFaceList();
      break;
    case PSN_QUERYCANCEL:
      // Cancel frees the face cache and returns 0 without the common handler.
      ReleaseFaceList();
      return 0;
    default:
      break;
  }
  if (auto answer = OnCommonSheetNotify(page, data, header.code, kSheetHelpContext)) return *answer;
  return 0;
}

void DrawWatermarkItem(const WatermarkPageState& state, DriverUIData* data, const DRAWITEMSTRUCT& item) {
  if (static_cast<int>(item.CtlID) == state.PreviewControl) {
    // The preview follows the DEVMODE's orientation and current watermark.
    DrawWatermarkPreview(item.hwndItem, data->Fields.Public->dmOrientation, CurrentWatermark(data));
    return;
  }
  WORD id = 0;
  // These are the other owner-drawn pictures; an unknown control gets 0.
  if (item.CtlID == 1417) id = 4032;
  if (item.CtlID == 1418) id = 901;
  if (item.CtlID == 1419) id = 4031;
  DrawItemPicture(item, data, id);
}

}  // namespace

bool LocalQueue(HANDLE printer) {
  DWORD needed = 0;
  // The first call only sizes the buffer. A too-small size or a failed second call counts as a
  // local queue.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return true;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return true;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // A missing or empty server name means the queue is local.
  return !info->pServerName || info->pServerName[0] == 0;
}

std::u16string WatermarkBaseFolder() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  WCHAR folder[MAX_PATH] = {};
  // Major version 6 reads the PUBLIC variable, and a missing or too long value gives an empty
  // folder. Other versions ask the shell for the common documents folder. An empty result becomes
  // "c:".
  if (GetVersionExW(&version) && version.dwMajorVersion == 6) {
    const DWORD length = GetEnvironmentVariableW(u"PUBLIC", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) folder[0] = 0;
  } else if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, folder))) {
    folder[0] = 0;
  }
  return folder[0] ? std::u16string(FieldText(folder)) : std::u16string(u"c:");
}

void ResetWatermarkDefaults(DriverUIData* data) {
  PrivateDevmode& priv = Private(data);
  priv.FirstPageOnly = 0;
  priv.Watermark = LocalizedBuiltInWatermark(0);
  priv.OverlayFlag = 0;
  // The overlay path is set to a Form folder under the base folder, ending in a backslash.
  CopyToField(priv.OverlayFileName, WatermarkBaseFolder() + u"\\KORLA\\Form\\");
}

void CopyWatermarkToConfig(const WatermarkData& record) {
  const std::u16string source(FieldText(record.FileName));
  // Only bitmap entries that IsCopyableBitmap accepts are copied.
  if (record.Type != 2 || !IsCopyableBitmap(source)) return;
  const std::u16string folder = WatermarkBaseFolder() + u"\\Config";
  // The Config folder is created when it does not exist.
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(folder.c_str(), nullptr);
  // The name is what follows the last backslash, slash or colon: "D:\pics\logo.bmp" gives
  // "logo.bmp". With none of these, npos + 1 wraps to 0 and the whole path is the name.
  const std::u16string name = source.substr(source.find_last_of(u"\\/:") + 1);
  if (name.empty()) return;
  // The target is cut to MAX_PATH - 1 characters, and an existing file there is overwritten.
  const std::u16string target = (folder + u"\\" + name).substr(0, MAX_PATH - 1);
  CopyFileW(source.c_str(), target.c_str(), FALSE);
}

INT_PTR CALLBACK WatermarkPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The lParam of WM_INITDIALOG is the PROPSHEETPAGEW, whose own lParam carries the
    // DriverUIData.
    auto* data = reinterpret_cast<DriverUIData*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
    PlacePreviews(page);
    if (WatermarkPageState* state = GetWatermarkPageState(); state && data) InitWatermarkPage(*state, page, data);
    return FALSE;
  }
  DriverUIData* data = PageUIData(page);
  WatermarkPageState* state = GetWatermarkPageState();
  // Messages are ignored until the state is bound to this page.
  if (!data || !state || state->Page != page) return FALSE;
  switch (message) {
    case WM_SHOWWINDOW:
      // Each time the page is shown, Defaults is disabled when NoPermission is set.
      if (data->NoPermission) EnableWindow(GetDlgItem(page, kDefaults), FALSE);
      return FALSE;
    case WM_COMMAND:
      OnWatermarkCommand(*state, page, data, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      return OnWatermarkNotify(*state, page, data, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_DRAWITEM:
      DrawWatermarkItem(*state, data, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_HELP:
      ShowContextHelp(page, *reinterpret_cast<const HELPINFO*>(lParam), kHelpContexts);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace korla::ui
