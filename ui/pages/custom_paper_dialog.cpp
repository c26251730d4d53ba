#include "ui/pages/custom_paper_dialog.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/html_help.h"
#include "ui/devmode/devmode_init.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/language_dll.h"
#include "ui/dll/page_states.h"
#include "ui/lang/lang_string.h"
#include "ui/lang/language_table.h"
#include "ui/pages/name_text.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/paper/custom_paper_measure.h"
#include "ui/paper/custom_papers.h"
#include "ui/paper/paper_tables.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

enum : int {
  kNames = 1009,
  kDefaults = 1064,
  kMillimetres = 1110,
  kInches = 1111,
  kHelp = 1112,
  kWidthSpin = 1270,
  kLengthSpin = 1273,
  kWidthEdit = 1358,
  kDelete = 1417,
  kSave = 1421,
  kLengthEdit = 1442,
};

constexpr int kUnitMillimetres = 1;
constexpr int kUnitInches = 2;
constexpr int kLastSearchedCode = 351;
constexpr std::size_t kSavedNameChars = 23;
constexpr std::size_t kUntitledRecordChars = 24;
constexpr int kLongestName = 24;
constexpr int kEditLimit = 6;
constexpr int kTypedLimit = 5;

// The limits of a size in one unit.
struct UnitLimits {
  float WidthMin, WidthMax, LengthMin, LengthMax;
  int Decimals;
};
constexpr UnitLimits kMillimetreLimits{74.9999f, 216.0001f, 147.9999f, 356.0001f, 1};
constexpr UnitLimits kInchLimits{2.9499f, 8.5001f, 5.8199f, 14.0001f, 2};
const UnitLimits& LimitsOf(int unit) { return unit == kUnitInches ? kInchLimits : kMillimetreLimits; }
MeasureUnit MeasureOf(int unit) { return unit == kUnitInches ? MeasureUnit::Inches : MeasureUnit::Millimetres; }

constexpr std::pair<int, UINT> kLabels[] = {{IDOK, 175},        {IDCANCEL, 176}, {kHelp, 1041},   {1267, 4036},
                                            {1109, 4037},       {1165, 1194},    {kMillimetres, 4039},
                                            {kInches, 4038},    {kDefaults, 1011}, {1420, 1194}, {kSave, 5023},
                                            {kDelete, 5024}};
constexpr std::pair<int, DWORD> kHelpContexts[] = {{kNames, 1141},     {kSave, 1141},       {kDelete, 1141},
                                                   {kMillimetres, 1142}, {kInches, 1142},    {kWidthEdit, 1142},
                                                   {kLengthEdit, 1142},  {kDefaults, 2003}};

DriverUIData* DataOf(HWND dialog) { return reinterpret_cast<DriverUIData*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
DEVMODEW& Public(DriverUIData* data) { return *data->Fields.Public; }
HMODULE Language(DriverUIData* data) { return data->LanguageDll ? data->LanguageDll : ProcessLanguageDll(); }
void EnableItem(HWND dialog, int id, bool enable) { EnableWindow(GetDlgItem(dialog, id), enable); }
LRESULT ToNames(HWND dialog, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageW(dialog, kNames, message, wParam, lParam);
}

std::u16string UntitledName(DriverUIData* data) {
  WCHAR untitled[kUntitledChars];
  GetUntitledName(untitled, data);
  return std::u16string(FieldText(untitled));
}

std::u16string NameBoxText(HWND dialog) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, kNames, text, 256);
  std::u16string name(FieldText(text));
  TrimBlanks(name);
  return name;
}

// The lowest code from 288 that no stored paper uses; -1 when 16 are stored.
INT LowestFreeCode(const std::vector<CustomPaperRecord>& papers) {
  if (static_cast<INT>(papers.size()) >= kMaxStoreItems) return -1;
  for (INT code = kFirstCustomPaperCode; code <= kLastSearchedCode; ++code)
    if (std::none_of(papers.begin(), papers.end(), [code](const CustomPaperRecord& p) { return p.Code == code; }))
      return code;
  return -1;
}

std::u16string SizeText(float dots, int unit, bool isLength) {
  const Measure measure{600, MeasureUnit::Dots, dots, unit == kUnitInches ? 2 : 1};
  const bool comma = UsesDecimalComma();
  if (unit != kUnitInches) return FormatDecimal(measure.AsMillimetres(), 1, comma);
  const double inches = measure.AsInches();
  return FormatDecimal(isLength && inches > 14.0 ? 14.0 : inches, 2, comma);
}

// Sizes in dots; the whole dots rounded (held within what the fields hold).
void SetExactSize(CustomPaperRecord& work, double widthDots, double lengthDots) {
  work.ExactWidth = static_cast<float>(widthDots);
  work.ExactLength = static_cast<float>(lengthDots);
  work.Width = static_cast<SHORT>(std::clamp(work.ExactWidth + 0.5f, 0.0f, 32767.0f));
  work.Length = static_cast<SHORT>(std::clamp(work.ExactLength + 0.5f, 0.0f, 32767.0f));
}

void ConfigureEdits(CustomPaperDlgState& state) {
  const UnitLimits& limits = LimitsOf(state.DialogUnit);
  state.WidthEdit.Configure(limits.WidthMin, limits.WidthMax, limits.Decimals, kTypedLimit, false);
  state.LengthEdit.Configure(limits.LengthMin, limits.LengthMax, limits.Decimals, kTypedLimit, false);
}

void ShowUnitControls(CustomPaperDlgState& state, DriverUIData* data) {
  HWND dialog = state.Dialog;
  const bool inches = state.DialogUnit == kUnitInches;
  CheckRadioButton(dialog, kMillimetres, kInches, inches ? kInches : kMillimetres);
  WCHAR text[256];
  for (int id : {1274, 1275}) {
    LoadLangString(Language(data), inches ? 192 : 191, text, 256);
    SetDlgItemTextW(dialog, id, text);
  }
  LoadLangString(Language(data), inches ? 1190 : 1189, text, 256);
  SetDlgItemTextW(dialog, 1268, text);
  LoadLangString(Language(data), inches ? 1192 : 1191, text, 256);
  SetDlgItemTextW(dialog, 1271, text);
  ConfigureEdits(state);
}

// Shows the record in the dialog's unit; an edit below its minimum is raised to it.
void ShowInDialogUnit(CustomPaperDlgState& state) {
  const CustomPaperRecord& work = state.WorkRecord;
  SetDlgItemTextW(state.Dialog, kWidthEdit, SizeText(work.ExactWidth, state.DialogUnit, false).c_str());
  SetDlgItemTextW(state.Dialog, kLengthEdit, SizeText(work.ExactLength, state.DialogUnit, true).c_str());
  for (DecimalEdit* edit : {&state.WidthEdit, &state.LengthEdit}) {
    const auto value = edit->GetValue();
    if (value && *value + 0.0001f < edit->minimum()) {
      SetFocus(edit->window());
      edit->SetValue(edit->minimum());
      SendMessageW(edit->window(), EM_SETSEL, 0x7FFF, 0x7FFF);
    }
  }
}

void SwitchUnit(CustomPaperDlgState& state, DriverUIData* data, int unit) {
  state.DialogUnit = unit;
  ShowUnitControls(state, data);
}

// Shows the record in the unit it was entered in.
void ShowInOwnUnit(CustomPaperDlgState& state, DriverUIData* data) {
  const int unit = state.WorkRecord.Unit == kUnitInches ? kUnitInches : kUnitMillimetres;
  if (unit != state.DialogUnit) SwitchUnit(state, data, unit);
  ShowInDialogUnit(state);
}

void ShowUntitled(HWND dialog, DriverUIData* data) { SetDlgItemTextW(dialog, kNames, UntitledName(data).c_str()); }

void FillNameBox(CustomPaperDlgState& state, DriverUIData* data) {
  HWND dialog = state.Dialog;
  const std::vector<CustomPaperRecord> papers = ReadCustomPapers();
  if (papers.empty()) {
    EnableItem(dialog, kSave, false);
    EnableItem(dialog, kDelete, false);
    ShowUntitled(dialog, data);
    return;
  }
  ToNames(dialog, CB_RESETCONTENT);
  for (const CustomPaperRecord& paper : papers) {
    const std::u16string name(FieldText(paper.Name));
    const auto position = ToNames(dialog, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (position >= 0) ToNames(dialog, CB_SETITEMDATA, static_cast<WPARAM>(position), paper.Code);
  }
  EnableItem(dialog, kSave, false);
  EnableItem(dialog, kDelete, true);
  FitDroppedWidth(dialog, kNames);
}

void LoadWorkRecord(CustomPaperDlgState& state, DriverUIData* data) {
  const std::vector<CustomPaperRecord> papers = ReadCustomPapers();
  const SHORT code = Public(data).dmPaperSize;
  auto found = std::find_if(papers.begin(), papers.end(), [code](const CustomPaperRecord& p) { return p.Code == code; });
  if (found != papers.end()) {
    state.WorkRecord = *found;
  } else if (!papers.empty()) {
    state.WorkRecord = papers.front();
  } else {
    CustomPaperRecord& work = state.WorkRecord;
    work = {};
    SetExactSize(work, Measure{600, MeasureUnit::Millimetres, 210, 2}.AsDots(),
                 Measure{600, MeasureUnit::Millimetres, 297, 2}.AsDots());
    CopyToField(work.Name, kUntitledRecordChars + 1, UntitledName(data));
    work.Code = LowestFreeCode(papers);
    work.Unit = state.DialogUnit;
  }
  // Records come from the file: their names are terminated before use.
  state.WorkRecord.Name[std::size(state.WorkRecord.Name) - 1] = 0;
}

void SelectDevmodePaper(CustomPaperDlgState& state, DriverUIData* data) {
  HWND dialog = state.Dialog;
  const auto count = static_cast<int>(ToNames(dialog, CB_GETCOUNT));
  int position = -1;
  for (int i = 0; i < count && position < 0; ++i)
    if (static_cast<int>(ToNames(dialog, CB_GETITEMDATA, static_cast<WPARAM>(i))) == Public(data).dmPaperSize) position = i;
  const bool stored = !ReadCustomPapers().empty();
  if (position < 0 && stored) {
    position = 0;
    EnableItem(dialog, kDelete, true);
  }
  EnableItem(dialog, kSave, false);
  if (stored)
    ToNames(dialog, CB_SETCURSEL, static_cast<WPARAM>(position));
  else
    ShowUntitled(dialog, data);
}

bool InitCustomPaperDialog(CustomPaperDlgState& state, HWND dialog, DriverUIData* data) {
  state = CustomPaperDlgState{};
  state.Dialog = dialog;
  SetPageTexts(dialog, Language(data), 294, kLabels);
  SendDlgItemMessageW(dialog, kNames, CB_LIMITTEXT, 16, 0);
  SendDlgItemMessageW(dialog, kWidthEdit, EM_LIMITTEXT, kEditLimit, 0);
  SendDlgItemMessageW(dialog, kLengthEdit, EM_LIMITTEXT, kEditLimit, 0);
  if (!ResetSettingsFile()) {
    ShowErrorBox(dialog, u"Paper", u"Initialize paper error.");
    EnableItem(dialog, kSave, false);
    EnableItem(dialog, kDelete, false);
    return false;
  }
  const DEVMODEW& pub = Public(data);
  state.StartWidth = pub.dmPaperWidth;
  state.StartLength = pub.dmPaperLength;
  state.StartPaper = pub.dmPaperSize;
  CustomPaperRecord paper{};
  if (pub.dmPaperSize >= kFirstCustomPaperCode && FindCustomPaper(pub.dmPaperSize, &paper))
    state.DialogUnit = paper.Unit == kUnitMillimetres ? kUnitMillimetres : kUnitInches;
  else
    state.DialogUnit = UsesA4Paper() ? kUnitMillimetres : kUnitInches;
  state.Names.Attach(dialog, kNames);
  state.WidthEdit.Attach(dialog, kWidthEdit);
  state.LengthEdit.Attach(dialog, kLengthEdit);
  state.WidthSpin.Attach(dialog, kWidthSpin);
  state.LengthSpin.Attach(dialog, kLengthSpin);
  state.WidthSpin.Bind(&state.WidthEdit);
  state.LengthSpin.Bind(&state.LengthEdit);
  FillNameBox(state, data);
  ShowUnitControls(state, data);
  LoadWorkRecord(state, data);
  ShowInOwnUnit(state, data);
  SelectDevmodePaper(state, data);
  state.Initialised = true;
  return true;
}

// The sizes of both edits into the working record; a paper not yet saved.
void TakeSizes(CustomPaperDlgState& state, DriverUIData* data) {
  double sizes[2] = {};
  DecimalEdit* edits[2] = {&state.WidthEdit, &state.LengthEdit};
  for (int i = 0; i < 2; ++i) {
    WCHAR buffer[260] = {};
    GetWindowTextW(edits[i]->window(), buffer, 260);
    std::u16string text(FieldText(buffer));
    std::replace(text.begin(), text.end(), u',', u'.');
    const auto value = ReadDecimalNumber(text);
    if (!value) return;
    sizes[i] = *value;
  }
  SetExactSize(state.WorkRecord, Measure{600, MeasureOf(state.DialogUnit), sizes[0], 1}.AsDots(),
               Measure{600, MeasureOf(state.DialogUnit), sizes[1], 1}.AsDots());
  EnableItem(state.Dialog, kSave, false);
  EnableItem(state.Dialog, kDelete, false);
  ShowUntitled(state.Dialog, data);
}

void OnSizeLeft(CustomPaperDlgState& state, DriverUIData* data, DecimalEdit& edit) {
  if (GetWindowTextLengthW(edit.window()) == 0) edit.SetValue(edit.minimum());
  if (edit.CheckRange() != 1) return;
  const auto value = edit.GetValue();
  if (!value) return;
  edit.SetValue(*value);
  const float exact = &edit == &state.WidthEdit ? state.WorkRecord.ExactWidth : state.WorkRecord.ExactLength;
  const Measure typed{600, MeasureOf(state.DialogUnit), *value, 1};
  if (typed.SameSize(Measure{600, MeasureUnit::Dots, exact, 1})) return;
  TakeSizes(state, data);
}

void OnSpin(CustomPaperDlgState& state, DriverUIData* data, const NMUPDOWN& change) {
  DecimalSpin& spin = change.hdr.idFrom == kWidthSpin ? state.WidthSpin : state.LengthSpin;
  SetFocus(spin.window());
  if (spin.Step(change.iDelta < 0)) TakeSizes(state, data);
}

bool IsStandardPaperName(DriverUIData* data, const std::u16string& name) {
  for (const StringIdEntry& entry : PaperNameIds) {
    WCHAR text[256];
    LoadLangString(Language(data), entry.StringId, text, 256);
    std::u16string_view label = FieldText(text);
    label = label.substr(0, label.find(u'('));
    if (label == name) return true;
  }
  return false;
}

void OnNameEdited(CustomPaperDlgState& state, DriverUIData* data) {
  HWND dialog = state.Dialog;
  std::u16string name = NameBoxText(dialog);
  if (name.empty()) {
    EnableItem(dialog, kSave, false);
    EnableItem(dialog, kDelete, false);
  } else if (name == UntitledName(data)) {
    EnableItem(dialog, kSave, false);
  } else if (!IsValidNameText(name)) {
    StripNameText(name);
    SetDlgItemTextW(dialog, kNames, name.c_str());
    ToNames(dialog, CB_SETEDITSEL, 0, static_cast<LPARAM>(0x7FFF7FFF));
  } else if (IsStandardPaperName(data, name)) {
    EnableItem(dialog, kSave, false);
    EnableItem(dialog, kDelete, false);
  } else {
    EnableItem(dialog, kSave, true);
    EnableItem(dialog, kDelete, false);
  }
}

void OnSave(CustomPaperDlgState& state, DriverUIData* data) {
  HWND dialog = state.Dialog;
  const std::u16string name = NameBoxText(dialog);
  if (name.empty()) {
    SetFocus(GetDlgItem(dialog, kNames));
    return;
  }
  if (static_cast<int>(name.size()) > kLongestName) return;
  CCustomPaperStore store;
  if (store.GetItemCount() >= kMaxStoreItems) {
    ShowDialogWarning(dialog, data, 5008);
    return;
  }
  CustomPaperRecord& work = state.WorkRecord;
  CustomPaperRecord existing{};
  if (store.ReadItem(name.c_str(), &existing, sizeof existing)) {
    if (AskDialogYesNo(dialog, data, 5010) != IDYES) return;
    work.Code = existing.Code;
  } else {
    work.Code = LowestFreeCode(ReadCustomPapers());
  }
  work.Unit = state.DialogUnit;
  CopyToField(work.Name, kSavedNameChars + 1, name);
  if (!store.SaveItem(name.c_str(), &work, sizeof work)) return;
  SetDevmodeCustomSize(work, Public(data));
  FillNameBox(state, data);
  SelectDevmodePaper(state, data);
}

void OnPick(CustomPaperDlgState& state, DriverUIData* data) {
  HWND dialog = state.Dialog;
  const auto position = ToNames(dialog, CB_GETCURSEL);
  if (position < 0) return;
  const auto code = static_cast<SHORT>(ToNames(dialog, CB_GETITEMDATA, static_cast<WPARAM>(position)));
  CustomPaperRecord paper{};
  if (!FindCustomPaper(code, &paper)) return;
  paper.Name[std::size(paper.Name) - 1] = 0;
  state.WorkRecord = paper;
  ShowInOwnUnit(state, data);
  SetDevmodeCustomSize(paper, Public(data));
  EnableItem(dialog, kDelete, true);
  EnableItem(dialog, kSave, false);
}

void OnDelete(CustomPaperDlgState& state, DriverUIData* data) {
  HWND dialog = state.Dialog;
  const std::u16string name = NameBoxText(dialog);
  if (name.empty()) return;
  CCustomPaperStore store;
  if (!store.DeleteItem(name.c_str())) return;
  const auto position = ToNames(dialog, CB_GETCURSEL);
  if (position >= 0) ToNames(dialog, CB_DELETESTRING, static_cast<WPARAM>(position));
  FitDroppedWidth(dialog, kNames);
  DEVMODEW& pub = Public(data);
  if (!state.StartPaperDeleted && pub.dmPaperSize == state.StartPaper) state.StartPaperDeleted = true;
  FillNameBox(state, data);
  const std::vector<CustomPaperRecord> papers = ReadCustomPapers();
  if (papers.empty()) {
    pub.dmPaperSize = UsesA4Paper() ? DMPAPER_A4 : DMPAPER_LETTER;
    LoadWorkRecord(state, data);
    ShowInOwnUnit(state, data);
    return;
  }
  pub.dmPaperSize = static_cast<SHORT>(papers.front().Code);
  LoadWorkRecord(state, data);
  SelectDevmodePaper(state, data);
  ShowInOwnUnit(state, data);
  SetDevmodeCustomSize(state.WorkRecord, pub);
}

void OnDefaults(CustomPaperDlgState& state, DriverUIData* data) {
  state.DialogUnit = UsesA4Paper() ? kUnitMillimetres : kUnitInches;
  const UnitLimits& limits = LimitsOf(state.DialogUnit);
  CustomPaperRecord& work = state.WorkRecord;
  SetExactSize(work, Measure{600, MeasureOf(state.DialogUnit), limits.WidthMax, 2}.AsDots(),
               Measure{600, MeasureOf(state.DialogUnit), limits.LengthMax, 2}.AsDots());
  CopyToField(work.Name, kUntitledRecordChars + 1, UntitledName(data));
  work.Code = LowestFreeCode(ReadCustomPapers());
  ShowUnitControls(state, data);
  ShowInDialogUnit(state);
}

void OnCancel(CustomPaperDlgState& state, DriverUIData* data) {
  if (!state.Initialised) return;
  DEVMODEW& pub = Public(data);
  if (state.StartPaperDeleted) {
    pub.dmPaperSize = state.DialogUnit == kUnitMillimetres ? DMPAPER_A4 : DMPAPER_LETTER;
    return;
  }
  pub.dmPaperWidth = state.StartWidth;
  pub.dmPaperLength = state.StartLength;
  pub.dmPaperSize = state.StartPaper;
}

void OnCommand(CustomPaperDlgState& state, DriverUIData* data, int id, int code) {
  HWND dialog = state.Dialog;
  switch (id) {
    case IDOK:
      if (state.Initialised && IsWindowEnabled(GetDlgItem(dialog, kSave))) OnSave(state, data);
      EndDialog(dialog, TRUE);
      return;
    case IDCANCEL:
      OnCancel(state, data);
      EndDialog(dialog, FALSE);
      return;
    case kHelp:
      ShowHelpTopic(dialog, 5100);
      return;
    default:
      break;
  }
  if (!state.Initialised) return;
  switch (id) {
    case kNames:
      if (code == CBN_SELCHANGE) OnPick(state, data);
      if (code == CBN_EDITCHANGE) OnNameEdited(state, data);
      return;
    case kDefaults:
      OnDefaults(state, data);
      return;
    case kMillimetres:
    case kInches:
      if (const int unit = id == kInches ? kUnitInches : kUnitMillimetres; unit != state.DialogUnit) {
        SwitchUnit(state, data, unit);
        ShowInDialogUnit(state);
      }
      return;
    case kWidthEdit:
    case kLengthEdit: {
      DecimalEdit& edit = id == kWidthEdit ? state.WidthEdit : state.LengthEdit;
      if (code == EN_CHANGE) edit.CheckTyping();
      if (code == EN_KILLFOCUS) OnSizeLeft(state, data, edit);
      return;
    }
    case kDelete:
      OnDelete(state, data);
      return;
    case kSave:
      OnSave(state, data);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR CALLBACK CustomPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CustomPaperDlgState* state = GetCustomPaperDlgState();
  switch (message) {
    case WM_INITDIALOG: {
      auto* data = reinterpret_cast<DriverUIData*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      return state && data && InitCustomPaperDialog(*state, dialog, data) ? 1 : 0;
    }
    case WM_COMMAND:
      if (state && DataOf(dialog) && state->Dialog == dialog)
        OnCommand(*state, DataOf(dialog), LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (state && state->Initialised && DataOf(dialog) && header.code == UDN_DELTAPOS &&
          (header.idFrom == kWidthSpin || header.idFrom == kLengthSpin))
        OnSpin(*state, DataOf(dialog), *reinterpret_cast<const NMUPDOWN*>(lParam));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
      return 0;
    }
    case WM_HELP:
      ShowContextHelp(dialog, *reinterpret_cast<const HELPINFO*>(lParam), kHelpContexts);
      return 0;
    default:
      return 0;
  }
}

}  // namespace korla::ui
