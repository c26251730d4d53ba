/*
 * Runs the paper property page: it lists built-in and custom papers, media types and source trays,
 * and writes each choice into the DEVMODE parts reached through DriverUIData. The dialog procedure
 * keeps the data pointer in DWLP_USER. InitPaperPage binds the shared PaperPageState, and
 * SynchronisePaperPage sets the controls from the record. The paper, media, source and feed
 * handlers each rename the favourite to untitled, write the record and notify the sheet. Hand-feed
 * papers and non-plain media force the hand-feed tray, and one-sided media are refused under
 * two-sided printing. Only A5 may choose its feed direction, and warning icons' tooltips give the
 * reasons for each lock.
 */
#include "ui/pages/paper_page.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/devmode_init.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/language_dll.h"
#include "ui/dll/page_states.h"
#include "ui/lang/lang_string.h"
#include "ui/lang/language_table.h"
#include "ui/lang/module_context.h"
#include "ui/pages/custom_paper_dialog.h"
#include "ui/pages/main_page_state.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/page_pictures.h"
#include "ui/pages/paper_rules.h"
#include "ui/paper/custom_paper_measure.h"
#include "ui/paper/custom_papers.h"
#include "ui/paper/paper_tables.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

// Stored in CurrentPage. PSN_SETACTIVE resynchronises the controls only when CurrentPage holds
// another page's number.
constexpr int kPageNumber = 2;
// The DMPAPER_A5 code, the only paper whose feed direction may be chosen.
constexpr SHORT kA5 = 11;

// Dialog control IDs. The three icon controls are warning icons, shown while a related control is
// locked.
enum : int {
  kMedia = 1009,
  kDefaults = 1064,
  kLongEdgeFirst = 1125,
  kShortEdgeFirst = 1240,
  kSources = 1393,
  kPapers = 1404,
  kCustomPaper = 1407,
  kMediaIcon = 1446,
  kFeedIcon = 1449,
  kSourceIcon = 1450,
};

// Pairs of string ID and media value. RestorePaperDefaults selects position 0 when it sets
// kPlainMedia, so the plain entry has to stay first.
constexpr ChoiceEntry kMediaChoices[] = {{127, 1},    {388, 289}, {139, 259}, {4075, 286},
                                         {334, 261},  {4076, 2},  {130, 263}};
// Tray values equal list positions: SynchronisePaperPage and ForceHandFeed select the list by tray
// value directly, so the entries must stay in value order.
constexpr ChoiceEntry kSourceChoices[] = {{4017, 0}, {4018, 1}, {4019, 2}};

constexpr std::pair<int, UINT> kLabels[] = {{1401, 4013}, {1400, 1001}, {1028, 1008},         {1402, 4016},
                                            {1403, 4012}, {1030, 1003}, {kShortEdgeFirst, 4014}, {kLongEdgeFirst, 4015},
                                            {kCustomPaper, 406}, {kDefaults, 1011}};
// WM_HELP contexts per control. The paper, media and custom controls share one context, and the
// source and feed controls share another.
constexpr std::pair<int, DWORD> kHelpContexts[] = {{kPapers, 1157},         {kMedia, 1157},         {kCustomPaper, 1157},
                                                   {kSources, 1158},        {kShortEdgeFirst, 1158}, {kLongEdgeFirst, 1158},
                                                   {kDefaults, 2002}};
constexpr DWORD kSheetHelpContext = 512;
constexpr UINT kTitleId = 216;
constexpr UINT kInchesWordId = 192;
constexpr UINT kMillimetresWordId = 191;

DEVMODEW& Public(DriverUIData* data) { return *data->Fields.Public; }
PrivateDevmode& Private(DriverUIData* data) { return *data->Fields.Private; }
// Falls back to the process language DLL when the UI data has none.
HMODULE Language(DriverUIData* data) { return data->LanguageDll ? data->LanguageDll : ProcessLanguageDll(); }

// PSM_CHANGED tells the property sheet that this page has unapplied changes.
void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }
void ShowControl(HWND page, int id, bool show) { ShowWindow(GetDlgItem(page, id), show ? SW_SHOW : SW_HIDE); }
LRESULT ToList(HWND page, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageW(page, id, message, wParam, lParam);
}

// Returns -1 when the list has no selection, so callers can reject that before comparing with the
// record.
int SelectedData(HWND page, int id) {
  const auto position = ToList(page, id, CB_GETCURSEL);
  return position < 0 ? -1 : static_cast<int>(ToList(page, id, CB_GETITEMDATA, static_cast<WPARAM>(position)));
}

// Gives 0 for a media value missing from kMediaChoices.
UINT MediaStringId(int media) {
  for (const ChoiceEntry& entry : kMediaChoices)
    if (entry.Value == media) return entry.StringId;
  return 0;
}

SHORT LocalePaper() { return UsesA4Paper() ? DMPAPER_A4 : DMPAPER_LETTER; }

// Element 255 is zeroed before the copy. This caps the name at 255 characters, and it needs
// kUntitledChars to be at least 256.
void SetUntitledFavorite(DriverUIData* data) {
  WCHAR untitled[kUntitledChars];
  GetUntitledName(untitled, data);
  untitled[255] = 0;
  CopyToField(Private(data).FavoriteName, FieldText(untitled));
}

// SourceBinOf gives 0 for a tray without a bin, and in that case dmDefaultSource keeps its value.
void SetSourceBin(DriverUIData* data) {
  if (const SHORT bin = SourceBinOf(Private(data).SourceTray)) Public(data).dmDefaultSource = bin;
}

// Does nothing when no main page state exists.
void SetMainPageDuplexAllowed(bool allowed) {
  if (MainPageState* main = GetMainPageState()) main->DuplexAllowed = allowed ? 1 : 0;
}

// Sets the record's tray, its bin and the list selection to kHandFeedTray. It then locks the list
// and shows the source icon, whose tooltip lists the reasons.
void ForceHandFeed(HWND page, DriverUIData* data) {
  Private(data).SourceTray = kHandFeedTray;
  SetSourceBin(data);
  ToList(page, kSources, CB_SETCURSEL, kHandFeedTray);
  EnableWindow(GetDlgItem(page, kSources), FALSE);
  ShowControl(page, kSourceIcon, true);
}

// Unlocks the tray list and hides its icon; the tray in the record is left as it is.
void OpenSources(HWND page) {
  EnableWindow(GetDlgItem(page, kSources), TRUE);
  ShowControl(page, kSourceIcon, false);
}

// Built-in papers go in at fixed positions from PaperNameIds, and custom papers are appended after
// them. Each item's data is its paper code, which FindItemByData looks up. The list is reset first
// because it is refilled after the custom paper dialog. A custom item whose CB_ADDSTRING fails
// gets no code.
void FillPaperList(HWND page, DriverUIData* data) {
  ToList(page, kPapers, CB_RESETCONTENT);
  for (std::size_t i = 0; i < PaperNameIds.size(); ++i) {
    WCHAR text[256];
    LoadLangString(Language(data), PaperNameIds[i].StringId, text, 256);
    ToList(page, kPapers, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text));
    ToList(page, kPapers, CB_SETITEMDATA, i, PaperNameIds[i].Code);
  }
  WCHAR inches[100], millimetres[100];
  LoadLangString(Language(data), kInchesWordId, inches, 100);
  LoadLangString(Language(data), kMillimetresWordId, millimetres, 100);
  for (const CustomPaperRecord& paper : ReadCustomPapers()) {
    // Unit 2 gets the inches word and every other unit the millimetres word, matching how
    // CustomPaperLabel formats the size.
    const std::u16string label =
        CustomPaperLabel(paper, paper.Unit == 2 ? FieldText(inches) : FieldText(millimetres), UsesDecimalComma());
    const auto position = ToList(page, kPapers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    if (position >= 0) ToList(page, kPapers, CB_SETITEMDATA, static_cast<WPARAM>(position), paper.Code);
  }
  FitDroppedWidth(page, kPapers);
}

// Only A5 may be fed long edge first; every other paper is fed short edge first.
void LockFeedDirection(PaperPageState& state, DriverUIData* data) {
  PrivateDevmode& priv = Private(data);
  if (Public(data).dmPaperSize == kA5) {
    state.FeedGroup.Enable(true);
    // FeedOrient 1 selects short edge first; any other value selects long edge first.
    state.FeedGroup.Select(priv.FeedOrient == 1 ? kShortEdgeFirst : kLongEdgeFirst);
    ShowControl(state.Page, kFeedIcon, false);
  } else {
    // Written straight into the record without PSM_CHANGED, so a paper other than A5 always ends
    // with FeedOrient 1.
    priv.FeedOrient = 1;
    state.FeedGroup.Select(kShortEdgeFirst);
    state.FeedGroup.Enable(false);
    ShowControl(state.Page, kFeedIcon, true);
  }
}

// Brings the controls in line with the record; changes no setting the user
// would have to apply.
void SynchronisePaperPage(PaperPageState& state, DriverUIData* data) {
  HWND page = state.Page;
  DEVMODEW& pub = Public(data);
  int position = FindItemByData(page, kPapers, pub.dmPaperSize);
  // A paper code missing from the list is replaced by the locale's A4 or Letter.
  if (position < 0) {
    pub.dmPaperSize = LocalePaper();
    position = FindItemByData(page, kPapers, pub.dmPaperSize);
  }
  ToList(page, kPapers, CB_SETCURSEL, static_cast<WPARAM>(position));
  // A hand-feed paper or any non-plain media locks the tray to hand feed. Otherwise the list shows
  // the record's tray and is unlocked.
  if (IsHandFeedPaper(pub.dmPaperSize) || pub.dmMediaType != kPlainMedia) {
    ForceHandFeed(page, data);
  } else {
    ToList(page, kSources, CB_SETCURSEL, static_cast<WPARAM>(Private(data).SourceTray));
    OpenSources(page);
  }
  ToList(page, kMedia, CB_SETCURSEL, static_cast<WPARAM>(FindItemByData(page, kMedia, pub.dmMediaType)));
  // MediaSelectable comes from the shared state. While it is false, the media list stays locked
  // and its icon shows.
  state.Media.Enable(state.MediaSelectable);
  ShowControl(page, kMediaIcon, !state.MediaSelectable);
  LockFeedDirection(state, data);
}

// Attaches the control wrappers and fills the three lists. The Bound flag keeps the radio buttons
// from being added to FeedGroup twice when the same state is bound again. Feed direction starts
// locked on short edge first until LockFeedDirection sets it.
void BindPaperPageControls(PaperPageState& state, HWND page, DriverUIData* data) {
  state.Page = page;
  state.Papers.Attach(page, kPapers);
  state.Media.Attach(page, kMedia);
  state.Sources.Attach(page, kSources);
  FillPaperList(page, data);
  FillChoiceList(page, kMedia, Language(data), kMediaChoices);
  FillChoiceList(page, kSources, Language(data), kSourceChoices);
  state.ShortEdgeFirst.Attach(page, kShortEdgeFirst);
  state.LongEdgeFirst.Attach(page, kLongEdgeFirst);
  state.FeedGroup.Attach(page, kShortEdgeFirst);
  if (!state.Bound) {
    state.FeedGroup.Add(&state.ShortEdgeFirst);
    state.FeedGroup.Add(&state.LongEdgeFirst);
    state.Bound = true;
  }
  state.FeedGroup.Select(kShortEdgeFirst);
  state.FeedGroup.Enable(false);
  for (int icon : {kMediaIcon, kSourceIcon, kFeedIcon}) PrepareWarningIcon(page, icon, data);
  state.MediaTip = AddToolTip(page, kMediaIcon, data);
  state.SourceTip = AddToolTip(page, kSourceIcon, data);
  state.FeedTip = AddToolTip(page, kFeedIcon, data);
}

// The texts are set first. If ResetSettingsFile fails, an error box is shown and the page is left
// unbound. CurrentPage is set before synchronising, so the first PSN_SETACTIVE does not
// synchronise again.
void InitPaperPage(HWND page, DriverUIData* data) {
  SetPageTexts(page, Language(data), kTitleId, kLabels);
  if (!ResetSettingsFile()) {
    ShowErrorBox(page, u"Paper", u"Initialize paper error.");
    return;
  }
  data->CurrentPage = kPageNumber;
  PaperPageState* state = GetPaperPageState();
  if (!state) return;
  BindPaperPageControls(*state, page, data);
  SynchronisePaperPage(*state, data);
}

void OnPaper(PaperPageState& state, HWND page, DriverUIData* data) {
  DEVMODEW& pub = Public(data);
  const int current = FindItemByData(page, kPapers, pub.dmPaperSize);
  const auto selected = static_cast<int>(ToList(page, kPapers, CB_GETCURSEL));
  // Acts only when the record's paper is listed, something is selected, and the selection differs
  // from the record's paper.
  if (current < 0 || current == selected || selected < 0) return;
  SetUntitledFavorite(data);
  const int code = SelectedData(page, kPapers);
  // The tray rule is checked against the new code while dmPaperSize still holds the old one.
  if (IsHandFeedPaper(code) || pub.dmMediaType != kPlainMedia)
    ForceHandFeed(page, data);
  else
    OpenSources(page);
  // After OpenSources the record's tray is unchanged, so this applies its bin.
  SetSourceBin(data);
  pub.dmPaperSize = static_cast<SHORT>(code);
  // A paper that allows no two-sided printing turns two-sided printing off, as one-sided media does.
  if (!AllowsTwoSided(code)) pub.dmDuplex = DMDUP_SIMPLEX;
  // Custom codes take their size from the stored record: SetDevmodeCustomSize writes width and
  // length in tenths of a millimetre. If the lookup fails, the size fields are left alone.
  CustomPaperRecord paper{};
  if (code >= kFirstCustomPaperCode && FindCustomPaper(static_cast<SHORT>(code), &paper)) SetDevmodeCustomSize(paper, pub);
  // Runs after dmPaperSize is updated because it tests for A5: switching from A5 to Letter here
  // forces FeedOrient back to 1.
  LockFeedDirection(state, data);
  Changed(page);
}

void OnMedia(PaperPageState& state, HWND page, DriverUIData* data) {
  const int media = SelectedData(page, kMedia);
  SHORT old = kPlainMedia;
  // Stops when there is no selection, when reading the current media fails, or when nothing
  // changed.
  if (media < 0 || FAILED(GetPublicField(&data->Fields, DM_MEDIATYPE, &old)) || media == old) return;
  DEVMODEW& pub = Public(data);
  // Under two-sided printing a one-sided media is refused. The warning names the media, and the
  // list goes back to the old media and is locked. With dmDuplex at DMDUP_VERTICAL and media 259,
  // for example, nothing in the record changes.
  if (pub.dmDuplex > DMDUP_SIMPLEX && IsOneSidedMedia(media)) {
    ShowMediaWarning(page, data, MediaStringId(media));
    ToList(page, kMedia, CB_SETCURSEL, static_cast<WPARAM>(FindItemByData(page, kMedia, old)));
    state.Media.Enable(false);
    return;
  }
  SetUntitledFavorite(data);
  bool twoSided = false;
  // Plain media leaves two-sided printing to the paper's rule and unlocks the trays unless the
  // paper is hand-feed. Any other media turns duplex off and forces hand feed.
  if (media == kPlainMedia) {
    twoSided = AllowsTwoSided(pub.dmPaperSize);
    if (!IsHandFeedPaper(pub.dmPaperSize)) OpenSources(page);
  } else {
    pub.dmDuplex = DMDUP_SIMPLEX;
    ForceHandFeed(page, data);
  }
  // Tells the main page whether its duplex choice may be used.
  SetMainPageDuplexAllowed(twoSided);
  pub.dmMediaType = static_cast<SHORT>(media);
  Changed(page);
}

void OnSource(HWND page, DriverUIData* data) {
  const int tray = SelectedData(page, kSources);
  // The item data is the tray value, and an unchanged tray is ignored.
  if (tray < 0 || tray == Private(data).SourceTray) return;
  SetUntitledFavorite(data);
  Private(data).SourceTray = static_cast<SHORT>(tray);
  SetSourceBin(data);
  InvalidateRect(GetDlgItem(page, kSources), nullptr, TRUE);
  Changed(page);
}

void OnFeedDirection(PaperPageState& state, HWND page, DriverUIData* data, int id) {
  // 1 is short edge first and 2 is long edge first. The current value is read by field name; if
  // that read fails, it is taken as 1.
  const SHORT wanted = id == kShortEdgeFirst ? 1 : 2;
  SHORT feed = 1;
  if (FAILED(GetPrivateField(&data->Fields, "FeedOrient", &feed, sizeof feed))) feed = 1;
  if (feed == wanted) return;
  SetUntitledFavorite(data);
  state.FeedGroup.Select(static_cast<UINT>(id));
  Private(data).FeedOrient = wanted;
  Changed(page);
}

void RunCustomPaperDialog(PaperPageState& state, HWND page, DriverUIData* data) {
  {
    // The scope covers only the modal dialog. The list is refilled afterwards so that it shows the
    // custom papers as they now stand.
    ModuleContextScope context;
    DialogBoxParamW(data->LanguageDll, MAKEINTRESOURCEW(657), page, CustomPaperDlgProc, reinterpret_cast<LPARAM>(data));
  }
  FillPaperList(page, data);
  SynchronisePaperPage(state, data);
  // The page is marked changed after every run of the dialog, whether or not anything was edited.
  Changed(page);
}

// Writes the defaults into the record every time: tray 0, plain media, short edge first and the
// locale paper. It updates the controls, marks the page changed and allows duplex again only when
// some value differed. Duplex itself is not touched.
void RestorePaperDefaults(PaperPageState& state, HWND page, DriverUIData* data) {
  DEVMODEW& pub = Public(data);
  PrivateDevmode& priv = Private(data);
  const SHORT paper = LocalePaper();
  const bool differed = priv.SourceTray != 0 || pub.dmMediaType != kPlainMedia || priv.FeedOrient != 1 ||
                        pub.dmPaperSize != paper;
  priv.SourceTray = 0;
  pub.dmMediaType = kPlainMedia;
  priv.FeedOrient = 1;
  pub.dmPaperSize = paper;
  if (differed) {
    ToList(page, kMedia, CB_SETCURSEL, 0);
    // Letter is expected at list position 0 and A4 at position 1, as PaperNameIds fills them.
    ToList(page, kPapers, CB_SETCURSEL, paper == DMPAPER_A4 ? 1 : 0);
    ToList(page, kSources, CB_SETCURSEL, 0);
    OpenSources(page);
    SetSourceBin(data);
    LockFeedDirection(state, data);
    Changed(page);
    SetMainPageDuplexAllowed(true);
  }
  // Focus returns to the defaults button in either case.
  SetFocus(GetDlgItem(page, kDefaults));
}

// Collects one string ID per reason for the icon under the tip and joins them, so both source
// reasons may appear together. A tip from any other control gets no text.
void TooltipText(PaperPageState& state, DriverUIData* data, NMTTDISPINFOW& info) {
  const DEVMODEW& pub = Public(data);
  std::vector<UINT> reasons;
  if (info.hdr.hwndFrom == state.MediaTip) {
    if (pub.dmDuplex != DMDUP_SIMPLEX) reasons.push_back(5030);
  } else if (info.hdr.hwndFrom == state.SourceTip) {
    if (pub.dmMediaType != kPlainMedia) reasons.push_back(5033);
    if (TipsHandFeed(pub.dmPaperSize)) reasons.push_back(5050);
  } else if (info.hdr.hwndFrom == state.FeedTip) {
    if (pub.dmPaperSize != kA5) reasons.push_back(2069);
  } else {
    return;
  }
  SetJoinedTipText(info, Language(data), reasons);
}

LRESULT OnPaperNotify(HWND page, DriverUIData* data, NMHDR& header) {
  PaperPageState* state = GetPaperPageState();
  if (!state || !data) return 0;
  // Common sheet notifications are handled first, and their answer, when there is one, is returned
  // as is.
  if (auto answer = OnCommonSheetNotify(page, data, header.code, kSheetHelpContext)) return *answer;
  switch (header.code) {
    case PSN_SETACTIVE:
      // Resynchronises only when CurrentPage shows that another page was active, then records this
      // page as current.
      if (data->CurrentPage != kPageNumber) {
        SynchronisePaperPage(*state, data);
        data->CurrentPage = kPageNumber;
      }
      // A result of 0 lets the page become active.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return 0;
    case TTN_GETDISPINFOW:
      TooltipText(*state, data, reinterpret_cast<NMTTDISPINFOW&>(header));
      return 0;
    default:
      return 0;
  }
}

void OnPaperCommand(HWND page, DriverUIData* data, int id, int code) {
  PaperPageState* state = GetPaperPageState();
  // Commands that arrive before binding, while state->Page is still null, are ignored.
  if (!state || !data || !state->Page) return;
  // The lists act only on a selection change; the radio buttons and push buttons act on any
  // notification code.
  switch (id) {
    case kPapers:
      if (code == CBN_SELCHANGE) OnPaper(*state, page, data);
      return;
    case kMedia:
      if (code == CBN_SELCHANGE) OnMedia(*state, page, data);
      return;
    case kSources:
      if (code == CBN_SELCHANGE) OnSource(page, data);
      return;
    case kShortEdgeFirst:
    case kLongEdgeFirst:
      OnFeedDirection(*state, page, data, id);
      return;
    case kCustomPaper:
      RunCustomPaperDialog(*state, page, data);
      return;
    case kDefaults:
      RestorePaperDefaults(*state, page, data);
      return;
    default:
      return;
  }
}

void DrawPaperPicture(DriverUIData* data, const DRAWITEMSTRUCT& item) {
  // Owner-drawn combo boxes are skipped. Three controls get a picture ID, control 1318 only while
  // ImageAdjustMode is 0, and every other control is drawn with 0.
  if (item.CtlType == ODT_COMBOBOX) return;
  WORD id = 0;
  if (item.CtlID == 1315) id = 119;
  if (item.CtlID == 1318 && Private(data).ImageAdjustMode == 0) id = 120;
  if (item.CtlID == 1387) id = 901;
  DrawItemPicture(item, data, id);
}

}  // namespace

INT_PTR CALLBACK PaperQualityPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The page's lParam carries the DriverUIData. It is kept in DWLP_USER, where PageUIData
      // reads it back for later messages.
      auto* data = reinterpret_cast<DriverUIData*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
      if (data) InitPaperPage(page, data);
      return TRUE;
    }
    case WM_SHOWWINDOW:
      // Without permission, the defaults button is disabled each time the page is shown. Returning
      // FALSE leaves the message to default handling.
      if (DriverUIData* data = PageUIData(page); data && data->NoPermission)
        EnableWindow(GetDlgItem(page, kDefaults), FALSE);
      return FALSE;
    case WM_DRAWITEM:
      if (DriverUIData* data = PageUIData(page)) DrawPaperPicture(data, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_NOTIFY:
      // data may be null here; OnPaperNotify checks for that.
      return OnPaperNotify(page, PageUIData(page), *reinterpret_cast<NMHDR*>(lParam));
    case WM_HELP:
      ShowContextHelp(page, *reinterpret_cast<const HELPINFO*>(lParam), kHelpContexts);
      return TRUE;
    case WM_COMMAND:
      OnPaperCommand(page, PageUIData(page), LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace korla::ui
