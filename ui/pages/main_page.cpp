/*
 * Runs the main page of the document sheet: copies, collation, reverse order, resolution,
 * two-sided printing and the favorite name. MainPageDlgProc reads the shared DriverUIData from the
 * page and passes commands and notifications to handlers. These handlers write the public and
 * private devmode records, then usually call MarkSettingsUntitled and Changed, so an edit renames
 * the shown favorite to the untitled name and flags the sheet. The MainPageState from
 * GetMainPageState holds the bound controls, tooltips and a snapshot; InitMainPage binds the
 * controls before RefreshMainPage and the handlers use them. ShowDuplexState keeps the duplex
 * choices, warning icon, picture and the paper page's media flag in step with the record.
 */
#include "ui/pages/main_page.h"

#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/shell/html_help.h"
#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/page_states.h"
#include "ui/lang/lang_string.h"
#include "ui/pages/favorites.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/page_pictures.h"
#include "ui/pages/paper_page.h"
#include "ui/pages/paper_rules.h"
#include "ui/paper/paper_tables.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

// Stored in data->CurrentPage and the snapshot's ComparePage, so OnSetActive can tell whether
// another page was active last.
constexpr int kPageNumber = 1;
// The pages-per-sheet value for poster printing, which rules out two-sided printing here.
constexpr SHORT kPoster = 22;
// Written to both records when manual two-sided printing is checked. Being above DMDUP_SIMPLEX,
// ShowDuplexState disables reverse order for it as for the automatic choices.
constexpr SHORT kManualDuplex = 5;
constexpr UINT kNotTwoSidedId = 5001;      // " cannot be printed on both sides. "
constexpr UINT kCustomPaperNameId = 294;  // "Custom Paper"

enum : int {
  kCollate = 1008,
  kFavorites = 1009,
  kCopiesLabel = 1018,
  kCopiesEdit = 1019,
  kCopiesSpin = 1020,
  kDefaults = 1064,
  kDuplexLong = 1125,
  kSave = 1181,
  kDelete = 1182,
  kDuplexNone = 1240,
  kDuplexShort = 1241,
  kResolution600 = 1242,
  kResolution1200 = 1243,
  kReverseOrder = 1394,
  kManualDuplexBox = 1414,
  kDuplexIcon = 1447,
  kReverseIcon = 1448,
  kDuplexPicture = 1453,
  kCollationPicture = 1176,
};

// Control id, then the string that labels it.
constexpr std::pair<int, UINT> kLabels[] = {
    {kSave, 1201},         {kDelete, 1202},      {kCopiesLabel, 1006}, {kCollate, 1010},  {kResolution600, 3112},
    {kResolution1200, 3113}, {1395, 4002},       {1396, 4003},         {1397, 4004},      {kReverseOrder, 4005},
    {kDuplexNone, 4006},   {kDuplexLong, 4007},  {kDuplexShort, 4008}, {1398, 4009},      {kDefaults, 1011},
    {kManualDuplexBox, 129},
};

// Control id, then its help context.
constexpr std::pair<int, DWORD> kHelpContexts[] = {
    {kFavorites, 3091}, {kSave, 3091},          {kDelete, 3091},        {kDuplexNone, 1109},
    {kDuplexLong, 1109}, {kDuplexShort, 1109},  {kManualDuplexBox, 1109}, {kCopiesEdit, 1154},
    {kCollate, 1154},   {kReverseOrder, 1154},  {kResolution600, 1155}, {kResolution1200, 1155},
    {kDefaults, 2001},
};
// The help context handed to OnCommonSheetNotify for sheet-wide notifications.
constexpr DWORD kSheetHelpContext = 500;

// Controls turned off when the user lacks permission; WM_SHOWWINDOW disables these and then
// enables Delete explicitly.
constexpr int kNoPermissionDisabled[] = {kSave, kCopiesLabel, kCollate, 1400, 1028, 1255, 1404, kFavorites, kDefaults};

// Both accessors need data and its record pointers to be non-null; the dispatchers return early on
// a null data.
DEVMODEW& Public(DriverUIData* data) { return *data->Fields.Public; }
PrivateDevmode& Private(DriverUIData* data) { return *data->Fields.Private; }

// PSM_CHANGED tells the property sheet that this page has unsaved changes, which enables its Apply
// button.
void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

void ShowControl(HWND page, int id, bool show) { ShowWindow(GetDlgItem(page, id), show ? SW_SHOW : SW_HIDE); }

// Plain media on a paper the paper page lets print on both sides, and no
// poster; reverse order is the main page's own lock.
bool TwoSidedOffered(DriverUIData* data) {
  return Public(data).dmMediaType == kPlainMedia && AllowsTwoSided(Public(data).dmPaperSize) &&
         Private(data).MultipleUp != kPoster;
}

// Reverse order being on locks the duplex choices even when the paper, media and layout allow
// them.
bool DuplexAllowedBy(DriverUIData* data) { return TwoSidedOffered(data) && Private(data).ReverseOrder == 0; }

void SetMediaSelectable(bool selectable) {
  // While the paper page has no state yet, the flag is not set anywhere.
  if (PaperPageState* paper = GetPaperPageState()) paper->MediaSelectable = selectable;
}

void EnableDuplexChoices(MainPageState& state, bool allowed) {
  // The warning icon shows exactly while the choices are disabled, and its tooltip lists why.
  state.DuplexGroup.Enable(allowed);
  state.ManualDuplex.Enable(allowed);
  ShowControl(state.Page, kDuplexIcon, !allowed);
}

void EnableReverseOrder(MainPageState& state, bool enable) {
  state.ReverseOrder.Enable(enable);
  ShowControl(state.Page, kReverseIcon, !enable);
}

void SetDuplexPicture(MainPageState& state, DriverUIData* data, SHORT duplex, SHORT orientation) {
  const bool portrait = orientation == DMORIENT_PORTRAIT;
  // There are three pictures per orientation: one-sided, long edge (DMDUP_VERTICAL), and this
  // fallback for short edge, manual or any other value.
  WORD id = portrait ? 905 : 1057;
  if (duplex == DMDUP_SIMPLEX) id = portrait ? 631 : 1056;
  if (duplex == DMDUP_VERTICAL) id = portrait ? 902 : 1058;
  HBITMAP picture = LoadBitmapW(data->PictureDll, MAKEINTRESOURCEW(id));
  // STM_SETIMAGE returns the image the control held before. It is deleted unless it is the same
  // handle, so repeated calls do not pile up bitmaps.
  auto old = reinterpret_cast<HBITMAP>(SendDlgItemMessageW(state.Page, kDuplexPicture, STM_SETIMAGE, IMAGE_BITMAP,
                                                           reinterpret_cast<LPARAM>(picture)));
  if (old && old != picture) DeleteObject(old);
}

// The duplex choices, icons and picture as the record says.
void ShowDuplexState(MainPageState& state, DriverUIData* data) {
  const DEVMODEW& pub = Public(data);
  state.DuplexAllowed = DuplexAllowedBy(data);
  SetDuplexPicture(state, data, pub.dmDuplex, pub.dmOrientation);
  // Manual duplex and any unknown value select the none button; the manual box is left as it is.
  state.DuplexGroup.Select(pub.dmDuplex == DMDUP_VERTICAL     ? kDuplexLong
                           : pub.dmDuplex == DMDUP_HORIZONTAL ? kDuplexShort
                                                              : kDuplexNone);
  // Media can be chosen on the paper page only while printing one-sided.
  SetMediaSelectable(pub.dmDuplex == DMDUP_SIMPLEX);
  EnableDuplexChoices(state, state.DuplexAllowed);
  // Reverse order is enabled only for values up to DMDUP_SIMPLEX, so long edge, short edge and
  // manual all disable it.
  EnableReverseOrder(state, pub.dmDuplex <= DMDUP_SIMPLEX);
}

// Reads at most 255 characters of the favorites combo's edit text.
std::u16string FavoritesText(HWND page) {
  WCHAR text[256] = {};
  GetDlgItemTextW(page, kFavorites, text, 256);
  return text;
}

// Attaches every wrapper to its control before RefreshMainPage reads them. Save and Delete start
// disabled and SelectionMade false. The favorite name is copied from the combo only after the
// refresh has shown the selection.
void BindMainPageControls(MainPageState& state, HWND page, DriverUIData* data) {
  state.Page = page;
  PrepareWarningIcon(page, kDuplexIcon, data);
  PrepareWarningIcon(page, kReverseIcon, data);
  state.DuplexTip = AddToolTip(page, kDuplexIcon, data);
  state.ReverseTip = AddToolTip(page, kReverseIcon, data);
  state.CopiesSpin.Attach(page, kCopiesSpin);
  state.CopiesEdit.Attach(page, kCopiesEdit);
  state.CopiesEdit.Configure(0.9999f, 999.0001f, 0, 3, false);
  state.CopiesSpin.Bind(&state.CopiesEdit);
  state.Save.Attach(page, kSave);
  state.Delete.Attach(page, kDelete);
  state.Favorites.Attach(page, kFavorites);
  // Favorite names typed into the combo are limited to 16 characters.
  SendDlgItemMessageW(page, kFavorites, CB_LIMITTEXT, 16, 0);
  state.DuplexNone.Attach(page, kDuplexNone);
  state.DuplexLong.Attach(page, kDuplexLong);
  state.DuplexShort.Attach(page, kDuplexShort);
  state.ManualDuplex.Attach(page, kManualDuplexBox);
  state.DuplexGroup.Attach(page, kDuplexNone);
  state.Resolution1200.Attach(page, kResolution1200);
  state.Resolution600.Attach(page, kResolution600);
  state.ResolutionGroup.Attach(page, kResolution600);
  if (!state.Bound) {  // a state shown again on the thread keeps its members
    state.DuplexGroup.Add(&state.DuplexNone);
    state.DuplexGroup.Add(&state.DuplexLong);
    state.DuplexGroup.Add(&state.DuplexShort);
    state.ResolutionGroup.Add(&state.Resolution600);
    state.ResolutionGroup.Add(&state.Resolution1200);
    state.Bound = true;
  }
  state.Collate.Attach(page, kCollate);
  state.ReverseOrder.Attach(page, kReverseOrder);
  FillFavoritesList(state, data);
  state.Save.Enable(false);
  state.Delete.Enable(false);
  state.SelectionMade = false;
  RefreshMainPage(state, data);
  CopyToField(state.FavoriteName, FavoritesText(page));
}

void InitMainPage(HWND page, DriverUIData* data) {
  // The labels are set from the language DLL before the state is looked up, so they appear even
  // when no state exists.
  SetPageTexts(page, data->LanguageDll, 106, kLabels);
  MainPageState* state = GetMainPageState();
  if (!state) return;
  StartFavorites(page, data);
  BindMainPageControls(*state, page, data);
  // A state kept from an earlier showing refreshes its snapshot in place, and a new state creates
  // one. This snapshot is the baseline that OnSetActive compares against.
  if (state->Snapshot.Snapshot)
    TakeSnapshot(state->Snapshot.Snapshot.get(), data);
  else
    state->Snapshot.Snapshot = CreateSnapshot(data);
  state->Snapshot.ComparePage = kPageNumber;
  data->CurrentPage = kPageNumber;
  // Clearing the class cursor affects every window of the page's class, not only this page.
  SetClassLongPtrW(page, GCLP_HCURSOR, 0);
}

// Two-sided printing: 1240 none, 1125 long edge, 1241 short edge, 1414 manual.
void OnDuplexCommand(MainPageState& state, HWND page, DriverUIData* data, int id) {
  DEVMODEW& pub = Public(data);
  // Resets to one-sided after a two-sided choice made during poster printing; it warns only when a
  // language DLL is loaded, and it does not call Changed.
  auto refuseForPoster = [&] {
    if (data->LanguageDll) ShowPosterDuplexWarning(page, data);
    state.DuplexGroup.Select(kDuplexNone);
    state.ManualDuplex.SetChecked(false);
    pub.dmDuplex = DMDUP_SIMPLEX;
    MarkSettingsUntitled(state, data);
  };
  if (id == kDuplexNone) {
    // Choosing none while already one-sided does nothing, so the favorite name stays.
    if (pub.dmDuplex == DMDUP_SIMPLEX) return;
    state.DuplexGroup.Select(kDuplexNone);
    pub.dmDuplex = DMDUP_SIMPLEX;
    MarkSettingsUntitled(state, data);
    Changed(page);
    SetMediaSelectable(true);
    EnableReverseOrder(state, true);
    SetDuplexPicture(state, data, DMDUP_SIMPLEX, pub.dmOrientation);
    return;
  }
  if (id == kManualDuplexBox) {
    if (Private(data).MultipleUp == kPoster) {
      refuseForPoster();
      Private(data).Duplex = DMDUP_SIMPLEX;
      // A refused choice leaves the box clear and the media selectable.
      SetMediaSelectable(true);
      return;
    }
    // The box's new check state decides, and both records get either the manual value or
    // one-sided.
    const bool checked = IsDlgButtonChecked(page, kManualDuplexBox) == BST_CHECKED;
    pub.dmDuplex = checked ? kManualDuplex : DMDUP_SIMPLEX;
    Private(data).Duplex = checked ? kManualDuplex : DMDUP_SIMPLEX;
    EnableReverseOrder(state, !checked);
    // Checking forces media type 1 and locks the media choice on the paper page.
    if (checked) pub.dmMediaType = 1;
    SetMediaSelectable(!checked);
    MarkSettingsUntitled(state, data);
    Changed(page);
    return;
  }
  const SHORT value = id == kDuplexLong ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
  // Clicking the edge that is already chosen does nothing.
  if (pub.dmDuplex == value) return;
  // Media type 1 is set before the poster test, so a refused choice keeps media type 1 while the
  // media lock is lifted again.
  pub.dmMediaType = 1;
  SetMediaSelectable(false);
  MarkSettingsUntitled(state, data);
  if (Private(data).MultipleUp == kPoster) {
    refuseForPoster();
    SetMediaSelectable(true);
    return;
  }
  // Reverse order cannot be combined with automatic two-sided printing.
  EnableReverseOrder(state, false);
  state.DuplexGroup.Select(static_cast<UINT>(id));
  pub.dmDuplex = value;
  MarkSettingsUntitled(state, data);
  SetDuplexPicture(state, data, value, pub.dmOrientation);
  Changed(page);
}

void ToggleCollate(MainPageState& state, HWND page, DriverUIData* data) {
  DEVMODEW& pub = Public(data);
  // The box's check state is flipped here against the record. A checked box with a collating
  // record becomes unchecked, and an unchecked box with a non-collating record becomes checked.
  // When box and record disagree, nothing changes.
  const bool checked = IsDlgButtonChecked(page, kCollate) == BST_CHECKED;
  if (pub.dmCollate == DMCOLLATE_TRUE && checked) {
    state.Collate.SetChecked(false);
    pub.dmCollate = DMCOLLATE_FALSE;
  } else if (pub.dmCollate != DMCOLLATE_TRUE && !checked) {
    state.Collate.SetChecked(true);
    pub.dmCollate = DMCOLLATE_TRUE;
  } else {
    return;
  }
  MarkSettingsUntitled(state, data);
  Changed(page);
}

void ToggleReverseOrder(MainPageState& state, HWND page, DriverUIData* data) {
  SHORT reverse = 0;
  // As with collation, the record and the box must agree before a toggle. Turning it on disables
  // the duplex choices and shows their icon; turning it off runs the two-sided tests again.
  GetPublicField(&data->Fields, kReverseOrderFieldId, &reverse);
  const bool checked = IsDlgButtonChecked(page, kReverseOrder) == BST_CHECKED;
  if (reverse == 0 && !checked) {
    state.ReverseOrder.SetChecked(true);
    SetPublicField(&data->Fields, kReverseOrderFieldId, 1);
    state.DuplexGroup.Enable(false);
    state.ManualDuplex.Enable(false);
    ShowControl(page, kDuplexIcon, true);
  } else if (reverse != 0 && checked) {
    state.ReverseOrder.SetChecked(false);
    SetPublicField(&data->Fields, kReverseOrderFieldId, 0);
    state.DuplexAllowed = TwoSidedOffered(data);
    EnableDuplexChoices(state, state.DuplexAllowed);
  } else {
    return;
  }
  MarkSettingsUntitled(state, data);
  Changed(page);
}

void OnCopiesKillFocus(MainPageState& state, HWND page, DriverUIData* data) {
  WCHAR buffer[260] = {};
  GetDlgItemTextW(page, kCopiesEdit, buffer, 260);
  std::u16string text(buffer);
  int copies = 0;
  // Text that does not parse and any value below 1 become 1, and the edit is rewritten, so a blank
  // field or 0 shows as 1.
  if (state.CopiesEdit.ParseValue(&copies, text) != 1) copies = 0;
  if (copies <= 0) copies = 1;
  state.CopiesEdit.SetValue(copies);
  // An unchanged count returns before the favorite is marked untitled.
  if (copies == Public(data).dmCopies) return;
  SendDlgItemMessageW(page, kCopiesSpin, UDM_SETPOS, 0, copies);
  if (SUCCEEDED(SetPublicField(&data->Fields, DM_COPIES, static_cast<SHORT>(copies)))) Changed(page);
  state.Collate.Enable(true);
  MarkSettingsUntitled(state, data);
  Changed(page);
}

void OnCopiesSpin(MainPageState& state, HWND page, DriverUIData* data, const NMUPDOWN& change) {
  // The handler goes on only when the edit has a window and Step succeeds. It then reads the count
  // back from the edit's text, and text that does not parse stores 0.
  if (!state.CopiesEdit.window() || !state.CopiesSpin.Step(change.iDelta < 0)) return;
  MarkSettingsUntitled(state, data);
  WCHAR buffer[260] = {};
  GetDlgItemTextW(page, kCopiesEdit, buffer, 260);
  std::u16string text(buffer);
  int copies = 0;
  if (state.CopiesEdit.ParseValue(&copies, text) != 1) copies = 0;
  Public(data).dmCopies = static_cast<SHORT>(copies);
  Changed(page);
}

void OnResolution(MainPageState& state, HWND page, DriverUIData* data, int id) {
  // The quality is stored before the check test, so clicking the button that is already checked
  // still writes its value.
  Public(data).dmPrintQuality = id == kResolution600 ? 600 : 1200;
  if (IsDlgButtonChecked(page, id) == BST_CHECKED) return;
  state.ResolutionGroup.Select(static_cast<UINT>(id));
  MarkSettingsUntitled(state, data);
  Changed(page);
}

void RestoreMainDefaults(MainPageState& state, HWND page, DriverUIData* data) {
  const std::u16string shown = FavoritesText(page);
  WCHAR defaultName[256];
  // The private favorite name is first set to language string 202, the name under which the
  // defaults are read.
  LoadLangString(data->LanguageDll, 202, defaultName, 256);
  CopyToField(Private(data).FavoriteName, FieldText(defaultName));
  // The default favorite as the user saved it; the fields stay when it
  // cannot be read.
  CUIParamStore store;
  DriverDevmode defaults{};
  if (ReadFavorite(store, std::u16string(FieldText(defaultName)), &defaults)) {
    DEVMODEW& pub = Public(data);
    // Only copies, duplex, collation, quality and reverse order are taken from the saved favorite;
    // other fields keep their values.
    pub.dmCopies = defaults.Public.dmCopies;
    pub.dmDuplex = defaults.Public.dmDuplex;
    Private(data).Duplex = defaults.Public.dmDuplex;
    pub.dmCollate = defaults.Public.dmCollate;
    pub.dmPrintQuality = defaults.Public.dmPrintQuality;
    SetPublicField(&data->Fields, kReverseOrderFieldId, defaults.Private.ReverseOrder);
  }
  // When the combo showed a different name, the favorite becomes untitled, cut to 23 characters by
  // the terminator at index 23.
  if (shown != FieldText(defaultName)) {
    WCHAR untitled[kUntitledChars];
    GetUntitledName(untitled, data);
    untitled[23] = 0;
    CopyToField(Private(data).FavoriteName, FieldText(untitled));
  }
  state.Save.Enable(false);
  state.Delete.Enable(false);
  RefreshMainPage(state, data);
}

std::u16string LanguageText(DriverUIData* data, UINT id) {
  WCHAR text[1024];
  LoadLangString(data->LanguageDll, id, text, 1024);
  return std::u16string(FieldText(text));
}

// The paper's name as the paper list shows it, without a custom paper's size.
std::u16string PaperName(DriverUIData* data, SHORT code) {
  if (code >= kFirstCustomPaperCode) {
    CustomPaperRecord paper{};
    return FindCustomPaper(code, &paper) ? std::u16string(FieldText(paper.Name)) : LanguageText(data, kCustomPaperNameId);
  }
  for (const StringIdEntry& entry : PaperNameIds)
    if (entry.Code == code) return LanguageText(data, entry.StringId);
  return {};
}

// "<paper> cannot be printed on both sides."
std::u16string PaperTwoSidedReason(DriverUIData* data) {
  // Trailing spaces from the joined text are dropped, so the tooltip line ends at the last word.
  std::u16string reason = PaperName(data, Public(data).dmPaperSize) + LanguageText(data, kNotTwoSidedId);
  while (!reason.empty() && reason.back() == u' ') reason.pop_back();
  return reason;
}

void TooltipText(MainPageState& state, DriverUIData* data, NMTTDISPINFOW& info) {
  std::vector<std::u16string> reasons;
  if (info.hdr.hwndFrom == state.DuplexTip) {
    // Each failing test adds its own line, so several reasons can show at once.
    if (Public(data).dmMediaType != 1) reasons.push_back(LanguageText(data, 5031));
    if (!AllowsTwoSided(Public(data).dmPaperSize)) reasons.push_back(PaperTwoSidedReason(data));
    if (Private(data).MultipleUp == kPoster) reasons.push_back(LanguageText(data, 5049));
    if (Private(data).ReverseOrder != 0) reasons.push_back(LanguageText(data, 5040));
  } else if (info.hdr.hwndFrom == state.ReverseTip && Public(data).dmDuplex != DMDUP_SIMPLEX) {
    reasons.push_back(LanguageText(data, 5039));
  }
  SetJoinedTipText(info, data->LanguageDll, reasons);
}

// The decimal number a text begins with (0 when none), bounded to four digits.
int LeadingNumber(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  const bool negative = at < text.size() && text[at] == u'-';
  if (negative) ++at;
  int value = 0;
  // At most four digits are read, so "12345" gives 1234 and "-7" gives -7, while a lone sign or no
  // digits gives 0.
  for (int digits = 0; at < text.size() && text[at] >= u'0' && text[at] <= u'9' && digits < 4; ++at, ++digits)
    value = value * 10 + (text[at] - u'0');
  return negative ? -value : value;
}

LRESULT OnKillActive(MainPageState& state, HWND page, DriverUIData* data) {
  // Leaving the page clears the compare page. DWLP_MSGRESULT 0 lets the sheet switch pages unless
  // it is set otherwise below.
  state.Snapshot.ComparePage = 0;
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  WCHAR buffer[256] = {};
  GetDlgItemTextW(page, kCopiesEdit, buffer, 256);
  DEVMODEW& pub = Public(data);
  // An empty copies field shows the record's value again, warns, and answers -1; a nonzero
  // PSN_KILLACTIVE result keeps the page active.
  if (buffer[0] == 0) {
    state.CopiesEdit.SetValue(pub.dmCopies);
    ShowPageWarning(page, 2001);
    SetWindowLongPtrW(page, DWLP_MSGRESULT, -1);
    return -1;
  }
  BOOL read = FALSE;
  int copies = static_cast<int>(GetDlgItemInt(page, kCopiesEdit, &read, TRUE));
  // GetDlgItemInt fails on trailing text, so "3 copies" falls back to the leading number and reads
  // as 3.
  if (!read) copies = LeadingNumber(buffer);
  // An out-of-range count is replaced by the record's value without a warning, and the page may
  // still be left.
  if (copies < 1 || copies > 999) {
    state.CopiesEdit.SetValue(pub.dmCopies);
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  } else if (copies != pub.dmCopies) {
    state.CopiesEdit.SetValue(copies);
    if (SUCCEEDED(SetPublicField(&data->Fields, DM_COPIES, static_cast<SHORT>(copies)))) Changed(page);
  }
  return 0;
}

void OnSetActive(MainPageState& state, DriverUIData* data) {
  // Coming back to the page that was active last needs no comparison.
  if (data->CurrentPage == kPageNumber) return;
  state.Snapshot.ComparePage = kPageNumber;
  // When another page's edits differ from the snapshot, the favorite becomes untitled and the
  // snapshot is retaken as the new baseline.
  if (CompareSettings(&state.Snapshot, data->CurrentPage, data) == kChangedElsewhere) {
    MarkSettingsUntitled(state, data);
    TakeSnapshot(state.Snapshot.Snapshot.get(), data);
  }
  data->CurrentPage = kPageNumber;
  // As the refresh does, so that the choices always agree with the record.
  ShowDuplexState(state, data);
  state.ReverseOrder.SetChecked(Private(data).ReverseOrder != 0);
}

LRESULT OnMainPageNotify(HWND page, DriverUIData* data, NMHDR& header) {
  MainPageState* state = GetMainPageState();
  if (!state || !data) return 0;
  // Notifications that the common handler answers end the dispatch here.
  if (auto answer = OnCommonSheetNotify(page, data, header.code, kSheetHelpContext)) return *answer;
  switch (header.code) {
    case PSN_SETACTIVE:
      OnSetActive(*state, data);
      return 0;
    case PSN_KILLACTIVE:
      return OnKillActive(*state, page, data);
    case UDN_DELTAPOS:
      // Only deltas from the copies spin are handled; other controls get 0.
      if (header.idFrom == kCopiesSpin) OnCopiesSpin(*state, page, data, reinterpret_cast<NMUPDOWN&>(header));
      return 0;
    case TTN_GETDISPINFOW:
      TooltipText(*state, data, reinterpret_cast<NMTTDISPINFOW&>(header));
      return 0;
    default:
      return 0;
  }
}

void RedrawCollation(HWND page) { InvalidateRect(GetDlgItem(page, kCollationPicture), nullptr, TRUE); }

void OnMainPageCommand(HWND page, DriverUIData* data, int id, int code) {
  MainPageState* state = GetMainPageState();
  if (!state || !data) return;
  switch (id) {
    case kFavorites:
    case kSave:
    case kDelete:
      OnFavoritesCommand(*state, data, id, code);
      // A new favorite selection redraws the collation picture, which is drawn from the records at
      // paint time.
      if (id == kFavorites && code == CBN_SELCHANGE) RedrawCollation(page);
      return;
    case kCollate:
      ToggleCollate(*state, page, data);
      RedrawCollation(page);
      return;
    case kReverseOrder:
      ToggleReverseOrder(*state, page, data);
      RedrawCollation(page);
      return;
    case kCopiesEdit:
      if (code == EN_KILLFOCUS) OnCopiesKillFocus(*state, page, data);
      if (code == EN_CHANGE) state->CopiesEdit.CheckTyping();
      return;
    case kDefaults:
      RestoreMainDefaults(*state, page, data);
      RedrawCollation(page);
      Changed(page);
      // Focus goes back to the Defaults button after the refresh.
      SetFocus(GetDlgItem(page, kDefaults));
      return;
    case kDuplexNone:
    case kDuplexLong:
    case kDuplexShort:
    case kManualDuplexBox:
      OnDuplexCommand(*state, page, data, id);
      return;
    case kResolution600:
    case kResolution1200:
      OnResolution(*state, page, data, id);
      return;
    default:
      return;
  }
}

// There is one picture for each combination of collation and reverse order; for example collate on
// with reverse off gives 426.
WORD CollationPicture(DriverUIData* data) {
  const bool collate = Public(data).dmCollate == DMCOLLATE_TRUE;
  const bool reverse = Private(data).ReverseOrder != 0;
  if (!collate && !reverse) return 425;
  if (!collate && reverse) return 5021;
  if (collate && reverse) return 5008;
  return 426;
}

void DrawMainPageItem(DriverUIData* data, const DRAWITEMSTRUCT& item) {
  HMODULE module = data->PictureDll;
  WORD id = 0;
  switch (item.CtlID) {
    case 1022:
      // This item's picture comes from the language DLL; the others come from the picture DLL.
      module = data->LanguageDll;
      id = 115;
      break;
    case 1032: {
      SHORT feed = 0;
      // A feed orientation that cannot be read counts as 0. Values 0 and 1 share picture 902, and
      // any other value takes 903.
      if (FAILED(GetPrivateField(&data->Fields, "FeedOrient", &feed, sizeof feed))) feed = 0;
      id = feed != 0 && feed != 1 ? 903 : 902;
      break;
    }
    case 1033: id = 905; break;
    case 1066: id = 901; break;
    case 1174: id = 631; break;
    case kCollationPicture: id = CollationPicture(data); break;
    case 1387: id = 902; break;
    default: return;
  }
  // Each draw loads the bitmap afresh and deletes it afterwards; an id missing from the module
  // draws nothing.
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
  if (!bitmap) return;
  DrawItemBitmap(item, bitmap);
  DeleteObject(bitmap);
}

}  // namespace

void RefreshMainPage(MainPageState& state, DriverUIData* data) {
  DEVMODEW& pub = Public(data);
  ShowFavoriteSelection(state, data);
  // A copy count below 1 is corrected to 1 in the record itself, not only in the edit.
  if (pub.dmCopies < 1) pub.dmCopies = 1;
  state.CopiesEdit.SetValue(pub.dmCopies);
  state.ResolutionGroup.Select(pub.dmPrintQuality == 1200 ? kResolution1200 : kResolution600);
  state.Collate.SetChecked(pub.dmCollate == DMCOLLATE_TRUE);
  state.Collate.Enable(true);
  state.ReverseOrder.SetChecked(Private(data).ReverseOrder != 0);
  ShowDuplexState(state, data);
  // Tray values 0 to 2 set the public default source; any other value leaves it unchanged.
  switch (Private(data).SourceTray) {
    case 0: pub.dmDefaultSource = DMBIN_AUTO; break;
    case 1: pub.dmDefaultSource = DMBIN_MANUAL; break;
    case 2: pub.dmDefaultSource = DMBIN_UPPER; break;
    default: break;
  }
}

void MarkSettingsUntitled(MainPageState& state, DriverUIData* data) {
  const std::u16string shown = FavoritesText(state.Page);
  WCHAR untitled[kUntitledChars];
  GetUntitledName(untitled, data);
  // When the name is already untitled nothing changes, so repeated edits leave Save, Delete and
  // the selection as they are.
  if (shown == FieldText(untitled)) return;
  state.Save.Enable(false);
  state.Delete.Enable(false);
  SetDlgItemTextW(state.Page, kFavorites, untitled);
  const auto length = static_cast<int>(FieldText(untitled).size());
  // CB_SETEDITSEL takes the start in the low word and the end in the high word. Start at the
  // name's length with end -1 puts the caret after the name.
  SendDlgItemMessageW(state.Page, kFavorites, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(length, 0xFFFF)));
  CopyToField(state.FavoriteName, FieldText(untitled));
  // Both the page's copy and the record's name are updated, so the untitled name goes with the
  // settings.
  CopyToField(Private(data).FavoriteName, FieldText(untitled));
}

INT_PTR CALLBACK MainPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The page's PROPSHEETPAGEW arrives in lParam, and its own lParam carries the shared data,
      // which is kept in DWLP_USER for later messages.
      auto* data = reinterpret_cast<DriverUIData*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
      if (data) InitMainPage(page, data);
      return TRUE;
    }
    case WM_SHOWWINDOW:
      // The permission lock is applied each time the page is shown, not once at init.
      if (DriverUIData* data = PageUIData(page); data && data->NoPermission) {
        EnableControls(page, kNoPermissionDisabled, false);
        EnableWindow(GetDlgItem(page, kDelete), TRUE);
      }
      return FALSE;
    case WM_DRAWITEM:
      if (DriverUIData* data = PageUIData(page)) DrawMainPageItem(data, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_NOTIFY:
      // A nonzero answer hands the page's DWLP_MSGRESULT to the sheet.
      return OnMainPageNotify(page, PageUIData(page), *reinterpret_cast<NMHDR*>(lParam));
    case WM_HELP:
      ShowContextHelp(page, *reinterpret_cast<const HELPINFO*>(lParam), kHelpContexts);
      return TRUE;
    case WM_COMMAND:
      // LOWORD of wParam is the control id and HIWORD is the notification code.
      OnMainPageCommand(page, PageUIData(page), LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace korla::ui
