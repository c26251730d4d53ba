/*
 * Keeps named favorites, each a full copy of the public and private devmode stored by name in
 * CUIParamStore, and the page's combo box that lists them. StartFavorites runs first and writes
 * the default favorite and the document's own favorite when they are missing. FillFavoritesList
 * then loads the stored names into the list, and ShowFavoriteSelection selects the one the
 * settings name. After that OnFavoritesCommand routes the list's notifications and the Save and
 * Delete buttons, loading records through ReadFavorite and switching the buttons held in
 * MainPageState. Settings whose favorite cannot be found show the untitled name instead.
 */
#include "ui/pages/favorites.h"

#include <algorithm>
#include <optional>
#include <string>

#include "ui/devmode/devmode_init.h"
#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/lang_string.h"
#include "ui/pages/main_page.h"
#include "ui/pages/name_text.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/watermark_list.h"
#include "ui/settings/favorite_record.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

constexpr int kFavorites = 1009;
constexpr int kSave = 1181;
constexpr int kDelete = 1182;
// Save is enabled only for trimmed names of at most 16 characters.
constexpr int kNameLimit = 16;
constexpr UINT kPresetNameId = 4011;
// Paper codes at or above this value are treated as custom papers and checked against the custom
// paper store.
constexpr SHORT kFirstCustomPaper = 288;

// Reads the combo box's edit text, at most 255 characters.
std::u16string ListText(HWND page) {
  WCHAR text[256] = {};
  GetDlgItemTextW(page, kFavorites, text, 256);
  return text;
}

std::u16string Trimmed(std::u16string text) {
  TrimBlanks(text);
  return text;
}

std::u16string UntitledName(const DriverUIData* data) {
  WCHAR name[kUntitledChars];
  GetUntitledName(name, data);
  return std::u16string(FieldText(name));
}

// Empty when the factory default record cannot be read.
std::u16string DefaultFavoriteName() {
  DriverDevmode defaults{};
  return GetFactoryDefaultRecord(&defaults) ? std::u16string(FieldText(defaults.Private.FavoriteName)) : u"";
}

std::u16string LanguageText(const DriverUIData* data, UINT id) {
  WCHAR text[256] = {};
  LoadStringW(data->LanguageDll, id, text, 256);
  return text;
}

void Box(HWND page, const DriverUIData* data, UINT captionId, UINT textId) {
  ShowLanguageBox(page, data->LanguageDll, textId, captionId);
}

// Tells the property sheet that this page has changed settings.
void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

void SetListText(HWND page, const std::u16string& text) {
  SetDlgItemTextW(page, kFavorites, text.c_str());
  const auto end = static_cast<WORD>(text.size());
  // The low word starts the selection at the end of the text and an end of -1 runs it to the end
  // of the text, which leaves the caret after the last character with nothing selected.
  SendDlgItemMessageW(page, kFavorites, CB_SETEDITSEL, 0, MAKELONG(end, 0xFFFF));
}

// The position of the item whose text is exactly `name` (case counts), or -1.
int FindExact(HWND page, const std::u16string& name) {
  const auto count = static_cast<int>(SendDlgItemMessageW(page, kFavorites, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto length = SendDlgItemMessageW(page, kFavorites, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // Skips items whose length cannot be read or would not fit the 256-character buffer.
    if (length < 0 || length > 255) continue;
    WCHAR text[256] = {};
    SendDlgItemMessageW(page, kFavorites, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (name == text) return i;
  }
  return -1;
}

// Points the holder at the live fields, so a save writes the settings in force.
SettingsHolder HolderOf(DriverUIData* data) { return SettingsHolder{&data->Fields, data->Fields.Public, data->Fields.Private}; }

bool StoreSettings(CUIParamStore& store, const std::u16string& name, DriverUIData* data) {
  SettingsHolder holder = HolderOf(data);
  return store.SaveItem(name.c_str(), &holder, sizeof holder) != 0;
}

}  // namespace

// Reads into a scratch record with its own field context, so a failed read never touches the live
// settings. TakeFavoriteRecord decides whether the stored pair is taken into `record`.
bool ReadFavorite(CUIParamStore& store, const std::u16string& name, DriverDevmode* record) {
  DriverDevmode scratch{};
  DevmodeFieldContext context{};
  SettingsHolder holder{&context, &scratch.Public, &scratch.Private};
  if (!store.ReadItem(name.c_str(), &holder, sizeof holder)) return false;
  StoredSettings stored{};
  stored.Public = scratch.Public;
  stored.Private = scratch.Private;
  return TakeFavoriteRecord(stored, record);
}

namespace {

// Tells whether `name` is stored by reading the whole record and throwing it away.
bool StoresFavorite(CUIParamStore& store, const std::u16string& name) {
  DriverDevmode scratch{};
  return ReadFavorite(store, name, &scratch);
}

SHORT LocalePaper() { return UsesA4Paper() ? DMPAPER_A4 : DMPAPER_LETTER; }

// A custom paper the user has since removed gives way to the locale's paper.
void KeepCustomPaperOrDefault(DEVMODEW& pub) {
  // Standard paper codes pass untouched.
  if (pub.dmPaperSize < kFirstCustomPaper) return;
  CCustomPaperStore papers;
  NameList names;
  // At most kMaxStoreItems names are checked, however many the store enumerates.
  const INT count = std::min<INT>(papers.EnumItems(names.Names, static_cast<INT>(kNameListSize)), kMaxStoreItems);
  for (INT i = 0; i < count; ++i) {
    CustomPaperRecord paper{};
    // A stored custom paper with the same code keeps the size.
    if (papers.ReadItem(names.Names[i], &paper, sizeof paper) && paper.Code == pub.dmPaperSize) return;
  }
  pub.dmPaperSize = LocalePaper();
}

// A watermark the user has since removed gives way to the first stored one.
void KeepWatermarkOrFirst(DriverUIData* data) {
  const auto list = ReadWatermarkList(data->LanguageDll);
  WatermarkData& current = data->Fields.Private->Watermark;
  // An empty watermark list, or one that still holds the current index, leaves the watermark as it
  // is.
  if (list.empty() || std::any_of(list.begin(), list.end(), [&](const WatermarkData& w) { return w.Index == current.Index; }))
    return;
  SetPrivateField(&data->Fields, "WatermarkData", &list.front(), sizeof(WatermarkData));
}

// Handles CBN_SELCHANGE. Sets SelectionMade so that CBN_CLOSEUP keeps the new text. Loads the
// chosen record over both halves of the devmode, replaces a custom paper or watermark that has
// since been removed, and refreshes the page. A blank name or an unreadable record shows a message
// and changes no settings.
void SelectFavorite(MainPageState& state, DriverUIData* data) {
  HWND page = state.Page;
  state.SelectionMade = true;
  const std::optional<std::u16string> selected = GetSelectedText(page, kFavorites);
  if (!selected) {
    state.Save.Enable(false);
    return;
  }
  const std::u16string name = Trimmed(*selected);
  if (name.empty()) {
    Box(page, data, 2060, 2064);
    return;
  }
  PrivateDevmode& priv = *data->Fields.Private;
  // When the favorite already in force is picked again, Save is disabled, and Delete is enabled
  // only when state also records that name.
  if (name == FieldText(priv.FavoriteName)) {
    state.Save.Enable(false);
    if (name == FieldText(state.FavoriteName)) state.Delete.Enable(true);
    CopyToField(state.FavoriteName, name);
  }
  CUIParamStore store;
  DriverDevmode chosen{};
  if (!ReadFavorite(store, name, &chosen)) {
    Box(page, data, 2060, 2062);
    return;
  }
  *data->Fields.Public = chosen.Public;
  *data->Fields.Private = chosen.Private;
  // The name is written again after the copy, so the settings carry the name they were chosen
  // under, whatever name the stored record holds.
  CopyToField(priv.FavoriteName, name);
  KeepCustomPaperOrDefault(*data->Fields.Public);
  KeepWatermarkOrFirst(data);
  RefreshMainPage(state, data);
  CopyToField(state.FavoriteName, name);
  // The preset favorite always takes the locale's paper: A4 at 2100 by 2970 tenths of a
  // millimetre, or Letter at 2159 by 2794. Delete is disabled for it.
  if (name == LanguageText(data, kPresetNameId)) {
    DEVMODEW& pub = *data->Fields.Public;
    const bool a4 = UsesA4Paper();
    pub.dmPaperSize = a4 ? DMPAPER_A4 : DMPAPER_LETTER;
    pub.dmPaperWidth = a4 ? 2100 : 2159;
    pub.dmPaperLength = a4 ? 2970 : 2794;
    state.Delete.Enable(false);
  }
  state.Save.Enable(false);
  Changed(page);
}

// A typed name that fails IsValidNameText is stripped and put back with the buttons left alone.
// The empty name and the two language names (kPresetNameId and 5005) cannot be saved under. Any
// other name is recorded untrimmed in state.FavoriteName and enables Save when it is 16 characters
// or fewer. Delete is disabled after every valid edit.
void OnFavoriteEditChange(MainPageState& state, DriverUIData* data) {
  HWND page = state.Page;
  const std::u16string typed = ListText(page);
  const std::u16string name = Trimmed(typed);
  if (!IsValidNameText(name)) {
    std::u16string kept = typed;
    StripNameText(kept);
    SetListText(page, kept);
    return;
  }
  if (name.empty() || name == LanguageText(data, kPresetNameId) || name == LanguageText(data, 5005)) {
    state.Save.Enable(false);
  } else {
    CopyToField(state.FavoriteName, typed);
    state.Save.Enable(name.size() <= kNameLimit);
  }
  state.Delete.Enable(false);
}

void OnFavoriteKillFocus(MainPageState& state, DriverUIData* data) {
  // An emptied box gets back the name last recorded in state. Save stays off while the box shows
  // the untitled name.
  if (ListText(state.Page).empty()) SetListText(state.Page, std::u16string(FieldText(state.FavoriteName)));
  if (ListText(state.Page) == UntitledName(data)) state.Save.Enable(false);
}

void OnFavoriteSelEndCancel(MainPageState& state) {
  // When the list closes without a choice while showing the factory default favorite's name, both
  // buttons are disabled.
  if (Trimmed(GetSelectedText(state.Page, kFavorites).value_or(u"")) == DefaultFavoriteName()) {
    state.Save.Enable(false);
    state.Delete.Enable(false);
  }
}

// Saves the settings in force under the trimmed box text. An existing name needs a Yes, and its
// old list entry is removed first so that the name appears only once. The new entry is inserted
// and selected at the position given by the store's count, lowered by one when an old entry was
// removed.
void SaveFavorite(MainPageState& state, DriverUIData* data) {
  HWND page = state.Page;
  const std::u16string name = Trimmed(ListText(page));
  if (name.empty()) {
    ShowPageWarning(page, 2062);
    return;
  }
  CUIParamStore store;
  INT count = store.GetItemCount();
  // A full store refuses every save, even one that would overwrite an existing name, because this
  // check runs before the names are looked up.
  if (count >= store.GetMaxItemCount()) {
    ShowPageWarning(page, 2061);
    return;
  }
  if (count > 0) {
    NameList names;
    // When the names cannot be listed, the save ends without a message.
    if (!ListItemNames(store, names)) return;
    if (NameListContains(names, name.c_str())) {
      if (AskPageYesNo(page, 2063) != IDYES) return;
      if (int item = FindExact(page, name); item >= 0) {
        SendDlgItemMessageW(page, kFavorites, CB_DELETESTRING, static_cast<WPARAM>(item), 0);
        --count;
      }
    }
  }
  // The name kept in the settings is cut to kItemNameMax - 1 characters, while the store's key
  // uses the full trimmed name.
  CopyToField(data->Fields.Private->FavoriteName, std::u16string_view(name).substr(0, kItemNameMax - 1));
  if (!StoreSettings(store, name, data)) return;
  SendDlgItemMessageW(page, kFavorites, CB_INSERTSTRING, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(name.c_str()));
  SendDlgItemMessageW(page, kFavorites, CB_SETCURSEL, static_cast<WPARAM>(count), 0);
  FitDroppedWidth(page, kFavorites);
  state.Save.Enable(false);
  state.Delete.Enable(true);
  Changed(page);
}

// Refuses when the store holds one item or fewer, so the last favorite always stays. A name that
// is not stored does nothing. Otherwise the item is deleted from the store and the list, and the
// page is refreshed.
void DeleteFavorite(MainPageState& state, DriverUIData* data) {
  HWND page = state.Page;
  const std::u16string name = Trimmed(ListText(page));
  if (name.empty()) return;
  CUIParamStore store;
  const INT count = store.GetItemCount();
  if (count <= 1) {
    ShowTextBox(page, u"Error", u"The default settings can not be deleted");
    return;
  }
  NameList names;
  if (!ListItemNames(store, names)) {
    ShowTextBox(page, u"Error", u"Get setting error");
    return;
  }
  if (!NameListContains(names, name.c_str())) return;
  store.DeleteItem(name.c_str());
  if (int item = FindExact(page, name); item >= 0)
    SendDlgItemMessageW(page, kFavorites, CB_DELETESTRING, static_cast<WPARAM>(item), 0);
  FitDroppedWidth(page, kFavorites);
  RefreshMainPage(state, data);
  Changed(page);
}

}  // namespace

// Settings that carry the default favorite's name but differ from the locale's paper, simplex or
// automatic source are renamed untitled first. The default favorite is then built from the factory
// record in a fresh DriverUIData and stored if it is missing. Last, the document's own favorite is
// added, or it becomes untitled.
void StartFavorites(HWND, DriverUIData* data) {
  PrivateDevmode& priv = *data->Fields.Private;
  const DEVMODEW& pub = *data->Fields.Public;
  const std::u16string untitled = UntitledName(data), defaultName = DefaultFavoriteName();
  if (FieldText(priv.FavoriteName) == defaultName &&
      (pub.dmPaperSize != LocalePaper() || pub.dmDuplex != DMDUP_SIMPLEX || pub.dmDefaultSource != DMBIN_AUTO))
    CopyToField(priv.FavoriteName, untitled);
  CUIParamStore store;
  store.ResetFile();  // on first use there is no file to store the default favorite in
  if (!StoresFavorite(store, defaultName)) {
    DriverUIData defaults{};
    // When the factory record cannot be read, nothing is stored under the default name.
    if (GetFactoryDefaultRecord(&defaults.Record)) {
      defaults.Fields.Public = &defaults.Record.Public;
      defaults.Fields.Private = &defaults.Record.Private;
      StoreSettings(store, defaultName, &defaults);
    }
  }
  const std::u16string own(FieldText(priv.FavoriteName));
  // Untitled settings and names already stored need nothing more.
  if (own == untitled || StoresFavorite(store, own)) return;
  // A document's own favorite joins the user's only under a valid name and
  // while there is room; otherwise it shows as untitled.
  if (IsValidNameText(own) && !own.empty() && store.GetItemCount() < store.GetMaxItemCount())
    StoreSettings(store, own, data);
  else
    CopyToField(priv.FavoriteName, untitled);
}

// An empty store gets the settings in force under their own name, both as an item and through
// SaveCurrent. A name longer than kItemNameMax leaves the store empty and the list as it was. The
// list is then rebuilt from the names ListItemNames answers, with no item selected.
void FillFavoritesList(MainPageState& state, DriverUIData* data) {
  CUIParamStore store;
  if (!store.ResetFile()) return;
  const std::u16string_view own = FieldText(data->Fields.Private->FavoriteName);
  if (store.GetItemCount() <= 0) {
    if (own.size() > kItemNameMax) return;
    if (!StoreSettings(store, std::u16string(own.substr(0, kItemNameMax - 1)), data)) return;
    SettingsHolder holder = HolderOf(data);
    store.SaveCurrent(std::u16string(own.substr(0, kItemNameMax - 1)).c_str(), &holder, sizeof holder);
  }
  // A long list shows its first favorites; the others stay in the file.
  NameList names;
  const std::optional<INT> listed = ListItemNames(store, names);
  if (!listed) return;
  SendDlgItemMessageW(state.Page, kFavorites, CB_RESETCONTENT, 0, 0);
  for (INT i = 0; i < *listed; ++i)
    SendDlgItemMessageW(state.Page, kFavorites, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(names.Names[i]));
  SendDlgItemMessageW(state.Page, kFavorites, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// A name not found in the list is replaced, in the settings and in the box, by the untitled name
// cut to 255 characters. Delete is enabled only from position 1 on, so the first item and
// unmatched names cannot be deleted from here.
void ShowFavoriteSelection(MainPageState& state, DriverUIData* data) {
  PrivateDevmode& priv = *data->Fields.Private;
  const std::u16string name(FieldText(priv.FavoriteName)), untitled = UntitledName(data);
  const int item = FindExact(state.Page, name);
  if (name != untitled) SetDlgItemTextW(state.Page, kFavorites, name.c_str());
  if (item < 0) {
    CopyToField(priv.FavoriteName, std::u16string_view(untitled).substr(0, 255));
    SetDlgItemTextW(state.Page, kFavorites, untitled.c_str());
  }
  state.Delete.Enable(item >= 1);
  // Selecting no item would clear the untitled name just shown.
  if (item >= 0) SendDlgItemMessageW(state.Page, kFavorites, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

// The two buttons are recognised by identifier; every other command is handled as a list
// notification by its code. Selection and edit changes also take a snapshot of the settings
// afterwards.
void OnFavoritesCommand(MainPageState& state, DriverUIData* data, int id, int code) {
  if (id == kSave) return SaveFavorite(state, data);
  if (id == kDelete) return DeleteFavorite(state, data);
  switch (code) {
    case CBN_SELCHANGE:
      SelectFavorite(state, data);
      TakeSnapshot(state.Snapshot.Snapshot.get(), data);
      return;
    case CBN_EDITCHANGE:
      OnFavoriteEditChange(state, data);
      TakeSnapshot(state.Snapshot.Snapshot.get(), data);
      return;
    case CBN_KILLFOCUS:
      return OnFavoriteKillFocus(state, data);
    case CBN_DROPDOWN:
      // SelectionMade is cleared when the list opens; if it is still clear when the list closes,
      // no selection was made, so the box gets back the favorite name in force and is repainted.
      state.SelectionMade = false;
      return;
    case CBN_CLOSEUP:
      if (!state.SelectionMade) {
        SetDlgItemTextW(state.Page, kFavorites, data->Fields.Private->FavoriteName);
        InvalidateRect(GetDlgItem(state.Page, kFavorites), nullptr, TRUE);
      }
      state.SelectionMade = false;
      return;
    case CBN_SELENDCANCEL:
      return OnFavoriteSelEndCancel(state);
    default:
      return;
  }
}

}  // namespace korla::ui
