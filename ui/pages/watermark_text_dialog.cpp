// The text watermark editor: text, face, size, style, darkness, angle and
// position of a new or chosen text entry, with the list name following the
// text; OK stores the entry and makes it the sheet's watermark.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/page_states.h"
#include "ui/pages/name_text.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/watermark_editors.h"
#include "ui/pages/watermark_faces.h"
#include "ui/pages/watermark_list.h"

namespace korla::ui {
namespace {

// Control ids of the dialog. kCentre doubles as the id the position radio group attaches to, and
// kHelpContexts maps several of these ids to one shared help topic.
enum : int {
  kFaces = 1009,
  kSizes = 1010,
  kHelp = 1112,
  kPlaced = 1125,
  kName = 1173,
  kColour = 1176,
  kText = 1218,
  kAngle = 1228,
  kAngleSpin = 1229,
  kPosX = 1237,
  kPosXSpin = 1238,
  kPosY = 1239,
  kCentre = 1240,
  kBold = 1243,
  kItalic = 1244,
  kPosYSpin = 1245,
  kDarkness = 1393,
};

// Pairs of control id and string id that SetPageTexts loads from the language module; two controls
// may share one string.
constexpr std::pair<int, UINT> kLabels[] = {
    {1153, 1153}, {1166, 1154}, {1220, 1156}, {1221, 1157}, {1219, 1226}, {1230, 1168}, {1214, 1229},
    {IDOK, 1125}, {IDCANCEL, 1126}, {kHelp, 1041}, {1430, 4047}, {1431, 4048}, {1432, 4049}, {kCentre, 4050},
    {1433, 4049}, {kPlaced, 4051}, {1451, 409}};
// The second member of each entry is the item data that SelectByData and SelectedValue match
// against w.Size; FillLists also inserts a literal 12 at index 0, ahead of these.
constexpr ChoiceEntry kSizeChoices[] = {{243, 24}, {244, 36}, {245, 44}, {246, 54}, {247, 72},
                                        {248, 88}, {249, 114}, {250, 140}, {251, 200}, {252, 288}};
// Item data 0 to 4 is copied straight into w.Darkness when the selection changes.
constexpr ChoiceEntry kDarknessChoices[] = {{413, 0}, {414, 1}, {415, 2}, {416, 3}, {417, 4}};
constexpr UINT kChangeTitleId = 227, kNewTitleId = 225;
constexpr UINT kNameRefusedId = 2040, kStoreFullId = 2057, kErrorCaptionId = 2070;
// kTextLimit is the longest text OnTextLeft accepts before it takes the focus back. kNameByteLimit
// caps the name in OEM code-page bytes while typing, but in characters when the name edit is left.
constexpr int kTextLimit = 60, kNameByteLimit = 64;
// A change of the text stores up to 64 characters, but leaving the text edit keeps only the first
// 31. LastName keeps at most 99 characters.
constexpr std::size_t kKeptTextChars = 31, kLastNameChars = 99, kStoredTextChars = 64;

constexpr std::pair<UINT, WORD> kPictures[] = {{1417, 4053}, {1418, 4054}, {1434, 4052}};
// Maps each control to its help ids. Every position control shares one pair, and every font
// control shares another.
constexpr EditorHelp kHelpContexts[] = {{kName, 1190, 5001},   {kText, 1191, 5002},   {kAngle, 1192, 5003},
                                      {kCentre, 1193, 5004}, {kPlaced, 1193, 5004}, {kPosX, 1193, 5004},
                                      {kPosY, 1193, 5004},   {kSizes, 1194, 5005},  {kBold, 1194, 5005},
                                      {kItalic, 1194, 5005}, {kFaces, 1194, 5005},  {kDarkness, 1194, 5005}};

LRESULT ToItem(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
}

// At most 260 characters are read; longer control text is cut.
std::u16string ItemText(HWND dialog, int id) {
  WCHAR text[261] = {};
  GetDlgItemTextW(dialog, id, text, 261);
  return std::u16string(FieldText(text));
}

// Passed to the naming and taken-name checks. A new entry has no index in the stored list yet, so
// it passes none.
std::optional<SHORT> OwnIndex(const TextWatermarkEditor& editor) {
  return editor.NewEntry ? std::nullopt : std::optional<SHORT>(editor.Record->Index);
}

void Redraw(const TextWatermarkEditor& editor) { RedrawEditorPreview(editor.Dialog, editor.Param.Data); }

void SelectByData(HWND dialog, int id, SHORT value) {
  ToItem(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(FindItemByData(dialog, id, value)));
}

void FillLists(HWND dialog, HMODULE language) {
  FillChoiceList(dialog, kSizes, language, kSizeChoices);
  ToItem(dialog, kSizes, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"12"));
  ToItem(dialog, kSizes, CB_SETITEMDATA, 0, 12);
  FillChoiceList(dialog, kDarkness, language, kDarknessChoices);
}

// An empty Typeface selects the first sorted face (index 0). A face name missing from the list
// gives -1, which leaves the combo with no selection.
void FillFaces(HWND dialog, const WatermarkData& record) {
  ToItem(dialog, kFaces, CB_RESETCONTENT);
  const auto faces = SortedTrueTypeFaces(FaceList());
  for (const std::u16string& face : faces) ToItem(dialog, kFaces, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
  const auto chosen = std::find(faces.begin(), faces.end(), FieldText(record.Typeface));
  const auto position = record.Typeface[0] == 0 ? 0 : chosen == faces.end() ? -1 : chosen - faces.begin();
  ToItem(dialog, kFaces, CB_SETCURSEL, static_cast<WPARAM>(position));
}

// Controls are attached each time because each dialog has new windows. Group membership and
// dependents are added only once, guarded by Bound, so reopening the dialog does not add them
// twice. The edit ranges reach a thousandth past 0..100 and -90..90 so that the end values
// themselves fall inside.
void BindControls(TextWatermarkEditor& editor, HWND dialog) {
  editor.PosXEdit.Attach(dialog, kPosX);
  editor.PosYEdit.Attach(dialog, kPosY);
  editor.AngleEdit.Attach(dialog, kAngle);
  editor.PosXEdit.Configure(-0.001f, 100.001f, 0, 3, false);
  editor.PosYEdit.Configure(-0.001f, 100.001f, 0, 3, false);
  editor.AngleEdit.Configure(-90.0001f, 90.0001f, 0, 3, true);
  editor.PosXSpin.Attach(dialog, kPosXSpin);
  editor.PosYSpin.Attach(dialog, kPosYSpin);
  editor.AngleSpin.Attach(dialog, kAngleSpin);
  editor.PosXSpin.Bind(&editor.PosXEdit);
  editor.PosYSpin.Bind(&editor.PosYEdit);
  editor.AngleSpin.Bind(&editor.AngleEdit);
  editor.NameEdit.Attach(dialog, kName);
  editor.TextField.Attach(dialog, kText);
  editor.Centre.Attach(dialog, kCentre);
  editor.Placed.Attach(dialog, kPlaced);
  editor.PositionGroup.Attach(dialog, kCentre);
  editor.Sizes.Attach(dialog, kSizes);
  editor.Darkness.Attach(dialog, kDarkness);
  if (!editor.Bound) {
    editor.PositionGroup.Add(&editor.Centre);
    editor.PositionGroup.Add(&editor.Placed);
    for (DlgControl* dependent : std::initializer_list<DlgControl*>{&editor.PosXEdit, &editor.PosYEdit, &editor.PosXSpin,
                                                                   &editor.PosYSpin})
      editor.Placed.AddDependent(dependent);
    editor.Bound = true;
  }
}

// Checks the radio and enables the position edits and spins only for a placed watermark.
void SelectPosition(TextWatermarkEditor& editor, UINT id) {
  editor.PositionGroup.Select(id);
  editor.Placed.Select(id);
}

// Height example: at 96 dots per inch, 96 * -12 / 88 = -13 after integer truncation; a negative
// height asks for that character height. The editor owns both fonts until WM_DESTROY deletes them.
void MakeCheckBoxFonts(TextWatermarkEditor& editor, HWND dialog) {
  HWND bold = GetDlgItem(dialog, kBold);
  HDC dc = GetDC(bold);
  const int height = GetDeviceCaps(dc, LOGPIXELSY) * -12 / 88;
  ReleaseDC(bold, dc);
  for (bool italic : {false, true}) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = FF_ROMAN;
    CopyToField(font.lfFaceName, u"MS Shell Dlg(8)");
    (italic ? editor.BoldItalicFont : editor.BoldFont) = CreateFontIndirectW(&font);
  }
  SendMessageW(bold, WM_SETFONT, reinterpret_cast<WPARAM>(editor.BoldFont), FALSE);
  ToItem(dialog, kItalic, WM_SETFONT, reinterpret_cast<WPARAM>(editor.BoldItalicFont), FALSE);
}

// Record points at the shared working watermark. It starts as built-in entry 3, is then
// overwritten from the page's private field when editing, and falls back to entry 3 if that read
// fails. Only a new entry loads the stored list at once and takes the next free index. Stored is
// reset first so that OnTextChange loads the list lazily when an existing entry is edited.
void FillTextEditor(TextWatermarkEditor& editor, HWND dialog, const WatermarkDialogParam& param) {
  editor.Dialog = dialog;
  editor.Param = param;
  editor.Record = &WorkingWatermark();
  editor.Stored.reset();
  const HMODULE language = EditorLanguage(param);
  LocalizeBuiltInWatermarks(language);
  SetPageTexts(dialog, language, param.EditExisting ? kChangeTitleId : kNewTitleId, kLabels);
  WatermarkData& w = *editor.Record;
  w = LocalizedBuiltInWatermark(3);
  if (param.EditExisting && param.Data &&
      FAILED(GetPrivateField(&param.Data->Fields, "WatermarkData", &w, sizeof w)))
    w = LocalizedBuiltInWatermark(3);
  TerminateWatermarkTexts(w);
  BindControls(editor, dialog);
  editor.NewEntry = !param.EditExisting;
  if (editor.NewEntry) {
    editor.Stored = ReadWatermarkList(language);
    w.Index = NextWatermarkIndex(*editor.Stored);
  }
  FillLists(dialog, language);
  // The name is not typed directly here; it follows the text through OnTextChange.
  EnableWindow(editor.NameEdit.window(), FALSE);
  SelectPosition(editor, w.Position == 5 ? kCentre : kPlaced);
  SelectByData(dialog, kSizes, w.Size);
  SelectByData(dialog, kDarkness, w.Darkness);
  editor.PosXEdit.SetValue(w.PosX);
  editor.PosYEdit.SetValue(w.PosY);
  ShowPreviewControl(dialog, param.Data);
  ToItem(dialog, kName, EM_LIMITTEXT, 34);
  editor.NameEdit.SetText(std::u16string(FieldText(w.Name)));
  ToItem(dialog, kText, EM_LIMITTEXT, 28);
  // If setting the text raises EN_CHANGE, OnTextChange rewrites w.Name from the text. This copy
  // lets the next lines restore the name the entry came with.
  const WatermarkData before = w;
  editor.TextField.SetText(std::u16string(FieldText(w.Text)));
  w.Name[0] = 0;
  CopyToField(w.Name, FieldText(before.Name));  // filling is no change of the name
  editor.NameEdit.SetText(std::u16string(FieldText(w.Name)));
  FillFaces(dialog, w);
  // Three characters hold any value from -90 to 90. The spin range below matches the clamp that
  // OnAngleChange applies.
  ToItem(dialog, kAngle, EM_LIMITTEXT, 3);
  editor.AngleEdit.SetValue(w.Angle);
  ToItem(dialog, kAngleSpin, UDM_SETRANGE32, static_cast<WPARAM>(-90), 90);
  ToItem(dialog, kAngleSpin, UDM_SETPOS32, 0, w.Angle);
  SelectPosition(editor, w.Position == 5 ? kCentre : kPlaced);
  CheckDlgButton(dialog, kBold, w.Bold ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kItalic, w.Italic ? BST_CHECKED : BST_UNCHECKED);
  // Focus and a full selection of the text are set here. The dialog procedure returns FALSE from
  // WM_INITDIALOG, so the system does not move the focus elsewhere.
  SetFocus(editor.TextField.window());
  ToItem(dialog, kText, EM_SETSEL, 0, -1);
}

// Each keystroke stores up to 64 characters of the text and derives a unique list name from it.
// The entry's own index is excluded, and the stored list is read on the first change if it is not
// loaded yet.
void OnTextChange(TextWatermarkEditor& editor) {
  WatermarkData& w = *editor.Record;
  const std::u16string text = editor.TextField.GetText();
  CopyToField(w.Text, std::u16string_view(text).substr(0, kStoredTextChars));
  if (!editor.Stored) editor.Stored = ReadWatermarkList(EditorLanguage(editor.Param));
  const std::u16string name = MakeUniqueWatermarkName(text, *editor.Stored, OwnIndex(editor));
  CopyToField(w.Name, name);
  editor.NameEdit.SetText(name);
  Redraw(editor);
}

// Nothing is done when the focus moves to Cancel, so a bad text cannot block cancelling. An empty
// text is refilled from built-in entry 3. Text of up to 60 characters keeps its first 31 and
// redraws. Longer text pulls the focus back.
void OnTextLeft(TextWatermarkEditor& editor) {
  if (GetFocus() == GetDlgItem(editor.Dialog, IDCANCEL)) return;
  WatermarkData& w = *editor.Record;
  const std::u16string text = editor.TextField.GetText();
  if (text.empty()) {
    const WatermarkData templ = LocalizedBuiltInWatermark(3);
    CopyToField(w.Text, FieldText(templ.Text));
    editor.TextField.SetText(std::u16string(FieldText(templ.Text)));
  } else if (static_cast<int>(text.size()) <= kTextLimit) {
    CopyToField(w.Text, std::u16string_view(text).substr(0, kKeptTextChars));
    Redraw(editor);
  } else {
    SetFocus(editor.TextField.window());
  }
}

// The name is measured in OEM code-page bytes. Example: 40 characters of two bytes each make 80
// bytes, more than 64, so the edit reverts to LastName; otherwise the typed text becomes the new
// LastName.
void OnNameChange(TextWatermarkEditor& editor) {
  const std::u16string text = ItemText(editor.Dialog, kName);
  const int bytes = WideCharToMultiByte(CP_OEMCP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (bytes > kNameByteLimit)
    editor.NameEdit.SetText(editor.LastName);
  else
    editor.LastName = text.substr(0, kLastNameChars);
}

// An empty name, or one over 64 characters, keeps the focus in the name edit. Otherwise its first
// 31 characters are stored.
void OnNameLeft(TextWatermarkEditor& editor) {
  const std::u16string name = editor.NameEdit.GetText();
  if (!name.empty() && static_cast<int>(name.size()) <= kNameByteLimit)
    CopyToField(editor.Record->Name, std::u16string_view(name).substr(0, 31));
  else
    SetFocus(editor.NameEdit.window());
}

// Handles partly typed angles. A parsed nonzero value is clamped, so "-95" gives -90. "0" or "-"
// alone gives 0, and "--" or "---" collapse to "-". Anything else, including "00", which parses to
// zero, clears the edit. Writing the edit text raises EN_CHANGE again, so this handler runs once
// more with the new text.
void OnAngleChange(TextWatermarkEditor& editor) {
  const std::u16string text = ItemText(editor.Dialog, kAngle);
  if (text.empty()) return;
  WatermarkData& w = *editor.Record;
  std::u16string parsed = text;
  int value = 0;
  if (editor.AngleEdit.ParseValue(&value, parsed) == 1 && value != 0) {
    w.Angle = static_cast<SHORT>(std::clamp(value, -90, 90));
  } else if (text == u"0" || text == u"-") {
    w.Angle = 0;
  } else if (text == u"--" || text == u"---") {
    w.Angle = 0;
    SetDlgItemTextW(editor.Dialog, kAngle, u"-");
  } else {
    SetDlgItemTextW(editor.Dialog, kAngle, u"");
  }
  Redraw(editor);
}

// Text that does not parse falls back to the stored angle. The result is clamped to -90..90 and
// written back to the edit.
void OnAngleLeft(TextWatermarkEditor& editor) {
  std::u16string text = ItemText(editor.Dialog, kAngle);
  int value = -90;
  if (!text.empty() && editor.AngleEdit.ParseValue(&value, text) != 1) value = editor.Record->Angle;
  editor.AngleEdit.SetValue(std::clamp(value, -90, 90));
  Redraw(editor);
}

// Unparseable text becomes 0, and the value is clamped, so "150" becomes 100. It is always written
// back, but the record and preview change only when the value differs.
void OnPositionLeft(TextWatermarkEditor& editor, IntegerEdit& edit, SHORT& field) {
  std::u16string text = ItemText(editor.Dialog, static_cast<int>(edit.id()));
  int value = 0;
  if (edit.ParseValue(&value, text) != 1) value = 0;
  value = std::clamp(value, 0, 100);
  edit.SetValue(value);
  if (value == field) return;
  field = static_cast<SHORT>(value);
  Redraw(editor);
}

// Centre forces Position 5 and coordinates 50, 50. Placed sets Position 10 and keeps the last
// coordinates. Either way the edits and the enabled state of the position controls are refreshed.
void OnPositionRadio(TextWatermarkEditor& editor, bool centre) {
  WatermarkData& w = *editor.Record;
  if (centre) {
    w.Position = 5;
    w.PosX = w.PosY = 50;
  } else {
    w.Position = 10;
  }
  editor.PosXEdit.SetValue(w.PosX);
  editor.PosYEdit.SetValue(w.PosY);
  SelectPosition(editor, centre ? kCentre : kPlaced);
  Redraw(editor);
}

// Returns -1 when nothing is selected; the caller ignores negative values.
SHORT SelectedValue(HWND dialog, int id) {
  const auto position = ToItem(dialog, id, CB_GETCURSEL);
  return position < 0 ? SHORT{-1} : static_cast<SHORT>(ToItem(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(position)));
}

// The custom colour slots are local and start white, with the current colour in the first slot, so
// they are not kept between openings. If the chooser is cancelled, the record stays as it was.
void OnColour(TextWatermarkEditor& editor) {
  COLORREF custom[16];
  std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
  custom[0] = editor.Record->Color;
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = editor.Dialog;
  choose.rgbResult = editor.Record->Color;
  choose.lpCustColors = custom;
  choose.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColorW(&choose)) return;
  editor.Record->Color = choose.rgbResult;
  Redraw(editor);
}

// Checks run in order. A refused poster watermark closes with IDOK and stores nothing. An empty or
// reserved name, or one already taken in a freshly read list, shows a box and returns the focus to
// the name. An existing entry is replaced and a new one is added; if adding fails, a box is shown,
// but the page field is still written and the dialog still closes.
void FinishTextEditor(TextWatermarkEditor& editor) {
  HWND dialog = editor.Dialog;
  const WatermarkDialogParam& param = editor.Param;
  if (RefusesPosterWatermark(dialog, param)) {
    EndDialog(dialog, IDOK);
    return;
  }
  const std::vector<WatermarkData> list = ReadWatermarkList(EditorLanguage(param));
  const std::u16string name = editor.NameEdit.GetText();
  if (name.empty() || IsReservedWatermarkName(name, param)) {
    ShowEditorBox(dialog, param, kNameRefusedId);
    SetFocus(editor.NameEdit.window());
    return;
  }
  if (IsWatermarkNameTaken(name, list, OwnIndex(editor))) {
    ShowEditorBox(dialog, param, kNameRefusedId, MB_OK | MB_ICONERROR, kErrorCaptionId);
    SetFocus(editor.NameEdit.window());
    return;
  }
  WatermarkData& w = *editor.Record;
  CopyToField(w.Name, std::u16string_view(name).substr(0, 31));
  if (!editor.NewEntry)
    ReplaceWatermark(w, EditorLanguage(param));
  else if (!AddWatermark(w))
    ShowEditorBox(dialog, param, kStoreFullId, MB_OK | MB_ICONERROR, kErrorCaptionId);
  if (param.Data) SetPrivateField(&param.Data->Fields, "WatermarkData", &w, sizeof w);
  EndDialog(dialog, IDOK);
}

// Dispatches on the control id and notification code. The radios, Bold, Italic, Colour and Help
// act on any code.
void OnTextCommand(TextWatermarkEditor& editor, int id, int code) {
  WatermarkData& w = *editor.Record;
  HWND dialog = editor.Dialog;
  switch (id) {
    case kText:
      if (code == EN_CHANGE) OnTextChange(editor);
      if (code == EN_KILLFOCUS) OnTextLeft(editor);
      return;
    case kName:
      if (code == EN_CHANGE) OnNameChange(editor);
      if (code == EN_KILLFOCUS) OnNameLeft(editor);
      return;
    case kAngle:
      if (code == EN_CHANGE) OnAngleChange(editor);
      if (code == EN_KILLFOCUS) OnAngleLeft(editor);
      return;
    case kPosX:
    case kPosY: {
      IntegerEdit& edit = id == kPosX ? editor.PosXEdit : editor.PosYEdit;
      if (code == EN_CHANGE) edit.CheckTyping();
      if (code == EN_KILLFOCUS) OnPositionLeft(editor, edit, id == kPosX ? w.PosX : w.PosY);
      return;
    }
    case kCentre:
    case kPlaced:
      OnPositionRadio(editor, id == kCentre);
      return;
    case kFaces:
      if (code == CBN_SELCHANGE) {
        CopyToField(w.Typeface, std::u16string_view(ItemText(dialog, kFaces)).substr(0, 31));
        w.FaceChosen = 1;
        Redraw(editor);
      }
      return;
    case kSizes:
    case kDarkness:
      if (code == CBN_SELCHANGE) {
        // A negative value means no selection and leaves the field as it was; the preview is
        // redrawn either way.
        if (const SHORT value = SelectedValue(dialog, id); value >= 0) (id == kSizes ? w.Size : w.Darkness) = value;
        Redraw(editor);
      }
      return;
    case kBold:
    case kItalic:
      (id == kBold ? w.Bold : w.Italic) = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
      Redraw(editor);
      return;
    case kColour:
      OnColour(editor);
      return;
    case kHelp:
      ShowHelpTopic(dialog, editor.NewEntry ? 4300 : 4100);
      return;
    case IDOK:
      // Runs the text check first so a text still being edited is applied before saving.
      OnTextLeft(editor);
      FinishTextEditor(editor);
      return;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    default:
      return;
  }
}

// Ties a spin to its edit and to the record field that the edit's value is copied into.
struct SpinBinding {
  IntegerSpin* Spin;
  IntegerEdit* Edit;
  SHORT* Field;
};

// Notifications from controls other than the three spins give nullopt and are ignored.
std::optional<SpinBinding> SpinOf(TextWatermarkEditor& editor, UINT_PTR id) {
  WatermarkData& w = *editor.Record;
  if (id == kAngleSpin) return SpinBinding{&editor.AngleSpin, &editor.AngleEdit, &w.Angle};
  if (id == kPosXSpin) return SpinBinding{&editor.PosXSpin, &editor.PosXEdit, &w.PosX};
  if (id == kPosYSpin) return SpinBinding{&editor.PosYSpin, &editor.PosYEdit, &w.PosY};
  return std::nullopt;
}

// Whether the up arrow was pressed: the spin proposes a step toward its
// range's second end, which for a spin without a range (100 to 0) is down.
bool UpArrow(const NMUPDOWN& change) {
  int first = 0, second = 0;
  SendMessageW(change.hdr.hwndFrom, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&second));
  return second >= first ? change.iDelta > 0 : change.iDelta < 0;
}

// Nothing changes when Step returns false. Otherwise the edit text is read after Step and a parsed
// value is copied into the record field without a clamp.
void OnSpin(TextWatermarkEditor& editor, const NMUPDOWN& change) {
  const auto bound = SpinOf(editor, change.hdr.idFrom);
  if (!bound || !bound->Spin->Step(UpArrow(change))) return;
  std::u16string text = ItemText(editor.Dialog, static_cast<int>(bound->Edit->id()));
  if (int value = 0; bound->Edit->ParseValue(&value, text) == 1) *bound->Field = static_cast<SHORT>(value);
  Redraw(editor);
}

}  // namespace

// The editor is one shared instance. WM_INITDIALOG keeps the parameter in DWLP_USER and clears
// Dialog, which FillTextEditor sets again. With a null parameter, Dialog stays null, so every
// later message returns FALSE. Returning FALSE from WM_INITDIALOG keeps the focus that
// FillTextEditor set.
INT_PTR CALLBACK TextWatermarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TextWatermarkEditor* editor = GetTextWatermarkEditor();
  if (!editor) return FALSE;
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const auto* param = reinterpret_cast<const WatermarkDialogParam*>(lParam);
    editor->Dialog = nullptr;
    if (param) FillTextEditor(*editor, dialog, *param);
    MakeCheckBoxFonts(*editor, dialog);
    return FALSE;
  }
  // Messages for another dialog, or before the editor is filled, are left to the default handling.
  if (editor->Dialog != dialog || !editor->Record) return FALSE;
  switch (message) {
    case WM_COMMAND:
      OnTextCommand(*editor, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->code == UDN_DELTAPOS)
        OnSpin(*editor, *reinterpret_cast<const NMUPDOWN*>(lParam));
      // A zero result lets the up-down control apply the proposed change.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_DRAWITEM:
      DrawEditorItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), editor->Param.Data, *editor->Record, kPictures);
      return TRUE;
    case WM_HELP:
      ShowEditorHelp(dialog, kHelpContexts, *reinterpret_cast<const HELPINFO*>(lParam), editor->NewEntry);
      return TRUE;
    // The fonts made in MakeCheckBoxFonts are released here. Clearing Dialog makes later messages
    // be ignored.
    case WM_DESTROY:
      DeleteObject(editor->BoldFont);
      DeleteObject(editor->BoldItalicFont);
      editor->BoldFont = editor->BoldItalicFont = nullptr;
      editor->Dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace korla::ui
