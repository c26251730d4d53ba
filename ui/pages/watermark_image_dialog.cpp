// The image watermark dialog: the name, bitmap file and blending of a new
// or chosen bitmap entry; OK checks the name and the file, stores the entry
// and makes it the sheet's watermark.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/page_states.h"
#include "ui/pages/name_text.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/watermark_bitmap.h"
#include "ui/pages/watermark_editors.h"
#include "ui/pages/watermark_list.h"

namespace korla::ui {
namespace {

enum : int {
  kHelp = 1112,
  kName = 1173,
  kPath = 1207,
  kBrowse = 1208,
  kBlend = 1209,
  kCentre = 1240,
};

// Pairs of control ID and string ID that SetPageTexts uses to set each control's text from the
// language module.
constexpr std::pair<int, UINT> kLabels[] = {{1165, 1153}, {1206, 1160}, {kBrowse, 1161}, {kBlend, 1158},
                                            {IDOK, 1125}, {IDCANCEL, 1126}, {kHelp, 1041}};
constexpr UINT kChangeTitleId = 273, kNewTitleId = 226;
constexpr UINT kNameRefusedId = 2040, kPathRefusedId = 2045, kTooLargeId = 2085, kNotBitmapId = 2086;
constexpr UINT kReplaceId = 5010;
// The browsed path is cut to 255 characters before it is checked; the stored FileName gets at most
// 259 characters and Name at most 32.
constexpr int kNameLimit = 16, kPathLimit = 260, kBrowsedChars = 255;
constexpr std::size_t kPathChars = 259, kNameChars = 32;

constexpr std::pair<UINT, WORD> kPictures[] = {{1435, 4055}, {1436, 4056}};
constexpr EditorHelp kHelpContexts[] = {
    {kName, 1195, 5006}, {kPath, 1196, 5007}, {kBrowse, 1196, 5007}, {kBlend, 1197, 5008}};

bool Changing(const ImageWatermarkEditor& editor) { return editor.Param.EditExisting != 0; }

void Redraw(const ImageWatermarkEditor& editor) { RedrawEditorPreview(editor.Dialog, editor.Param.Data); }

void FillImageDialog(ImageWatermarkEditor& editor, HWND dialog, const WatermarkDialogParam& param) {
  // Binds the editor to this dialog. The record is the process's working watermark, so the preview
  // and later commands all read and change that one record.
  editor.Dialog = dialog;
  editor.Param = param;
  editor.Record = &WorkingWatermark();
  editor.PathEdit.Attach(dialog, kPath);
  editor.NameEdit.Attach(dialog, kName);
  // The path edit is disabled, so the path changes only through Browse.
  EnableWindow(editor.PathEdit.window(), FALSE);
  const HMODULE language = EditorLanguage(param);
  // Built-ins are localised before entry 4 is read, so a new entry starts with the language's
  // "<New>" name.
  LocalizeBuiltInWatermarks(language);
  SetPageTexts(dialog, language, param.EditExisting ? kChangeTitleId : kNewTitleId, kLabels);
  ShowPreviewControl(dialog, param.Data);
  WatermarkData& w = *editor.Record;
  // A new entry starts from the bitmap template, entry 4. Changing an existing one loads the
  // DEVMODE's record instead, and falls back to the template when that field cannot be read.
  w = LocalizedBuiltInWatermark(4);
  if (param.EditExisting && param.Data && FAILED(GetPrivateField(&param.Data->Fields, "WatermarkData", &w, sizeof w)))
    w = LocalizedBuiltInWatermark(4);
  // Terminating the fields first lets FieldText read each one as a string.
  TerminateWatermarkTexts(w);
  SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, kNameLimit, 0);
  editor.NameEdit.SetText(std::u16string(FieldText(w.Name)));
  SendDlgItemMessageW(dialog, kPath, EM_LIMITTEXT, kPathLimit, 0);
  editor.PathEdit.SetText(std::u16string(FieldText(w.FileName)));
  CheckDlgButton(dialog, kBlend, w.Transparent ? BST_CHECKED : BST_UNCHECKED);
}

// LastName holds the last valid, non-empty name: an invalid edit is reverted to it. An empty name
// is left alone while typing and is filled in when the edit loses focus.
void OnNameChange(ImageWatermarkEditor& editor) {
  const std::u16string name = editor.NameEdit.GetText();
  if (name.empty()) {
    SetFocus(editor.NameEdit.window());
  } else if (IsValidNameText(name)) {
    editor.LastName = name;
  } else {
    editor.NameEdit.SetText(editor.LastName);
    SetFocus(editor.NameEdit.window());
  }
}

void OnNameLeft(ImageWatermarkEditor& editor) {
  // The text comes from built-in entry 3, which after localisation is the language's "<New>".
  if (editor.NameEdit.GetText().empty())
    editor.NameEdit.SetText(std::u16string(FieldText(LocalizedBuiltInWatermark(3).Text)));
}

void Browse(ImageWatermarkEditor& editor) {
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // The file dialog opens on the drive of the Windows folder, its first two characters, such as
  // "C:".
  WCHAR folder[3] = {windows[0], windows[1], 0};
  WCHAR file[520] = {};
  static constexpr WCHAR kFilter[] = u"bitmap file (*.bmp)\0*.bmp\0";
  OPENFILENAMEW open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = editor.Dialog;
  open.lpstrFilter = kFilter;
  open.nFilterIndex = 1;
  open.lpstrFile = file;
  open.nMaxFile = 520;
  open.lpstrInitialDir = folder;
  open.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOLONGNAMES;
  if (!GetOpenFileNameW(&open)) return;
  const std::u16string path(FieldText(file).substr(0, kBrowsedChars));
  // A result of 0 shows, stores and previews the path; 2 gets the too-large message; any other
  // value gets the not-bitmap message.
  switch (CheckBitmapFile(path.c_str())) {
    case 0:
      editor.PathEdit.SetText(path);
      CopyToField(editor.Record->FileName, std::u16string_view(path).substr(0, kPathChars));
      Redraw(editor);
      return;
    case 2:
      ShowEditorBox(editor.Dialog, editor.Param, kTooLargeId);
      return;
    default:
      ShowEditorBox(editor.Dialog, editor.Param, kNotBitmapId);
      return;
  }
}

// 1 accepted; -1 the reserved name, -2 empty, -3 another entry has it, -4 a
// built-in entry has it.
int CheckName(const ImageWatermarkEditor& editor, const std::u16string& name) {
  if (name.empty()) return -2;
  if (IsReservedWatermarkName(name, editor.Param)) return -1;
  const std::vector<WatermarkData> list = ReadWatermarkList(EditorLanguage(editor.Param));
  // When changing an entry, its own Index is skipped so that keeping its name passes. The first
  // other record with the name decides the result.
  const std::optional<SHORT> own = Changing(editor) ? std::optional<SHORT>(editor.Record->Index) : std::nullopt;
  for (const WatermarkData& r : list) {
    if (FieldText(r.Name) != name || (own && r.Index == *own)) continue;
    return r.Index <= 2 ? -4 : -3;
  }
  return 1;
}

void FinishImageDialog(ImageWatermarkEditor& editor) {
  HWND dialog = editor.Dialog;
  const WatermarkDialogParam& param = editor.Param;
  // This case closes the dialog with IDOK without storing anything.
  if (RefusesPosterWatermark(dialog, param)) {
    EndDialog(dialog, IDOK);
    return;
  }
  const std::u16string name = editor.NameEdit.GetText();
  const int nameResult = CheckName(editor, name);
  if (nameResult != 1) {
    // A built-in entry is never replaced: its name is refused like the reserved one.
    const bool replace = nameResult == -3 && ShowEditorBox(dialog, param, kReplaceId, MB_YESNO | MB_ICONWARNING) == IDYES;
    if (nameResult != -3) ShowEditorBox(dialog, param, kNameRefusedId);
    if (!replace) {
      SetFocus(editor.NameEdit.window());
      return;
    }
  }
  std::u16string path = editor.PathEdit.GetText();
  TrimBlanks(path);
  // The trimmed path must pass both the path check and the bitmap test.
  if (CheckWatermarkPath(path) != 1 || !IsBitmapFile(path.c_str())) {
    ShowEditorBox(dialog, param, kPathRefusedId);
    SetFocus(editor.PathEdit.window());
    return;
  }
  WatermarkData& w = *editor.Record;
  // Type 2 marks a bitmap entry.
  w.Type = 2;
  CopyToField(w.FileName, std::u16string_view(path).substr(0, kPathChars));
  CopyToField(w.Name, std::u16string_view(name).substr(0, kNameChars));
  // A changed entry replaces the stored records of its Index. A new one takes the next free index,
  // and the dialog stays open if the store refuses it.
  if (Changing(editor)) {
    ReplaceWatermark(w, EditorLanguage(param));
  } else {
    w.Index = NextWatermarkIndex(ReadWatermarkList(EditorLanguage(param)));
    if (!AddWatermark(w)) return;
  }
  // The stored entry also becomes the DEVMODE's watermark before the dialog closes.
  if (param.Data) SetPrivateField(&param.Data->Fields, "WatermarkData", &w, sizeof w);
  EndDialog(dialog, IDOK);
}

void OnImageCommand(ImageWatermarkEditor& editor, int id, int code) {
  switch (id) {
    case kName:
      if (code == EN_CHANGE) OnNameChange(editor);
      if (code == EN_KILLFOCUS) OnNameLeft(editor);
      return;
    case kBrowse:
      Browse(editor);
      return;
    case kBlend:
      // Blending is set straight in the working record and shown at once in the preview.
      editor.Record->Transparent = IsDlgButtonChecked(editor.Dialog, kBlend) == BST_CHECKED ? 1 : 0;
      Redraw(editor);
      return;
    case kCentre:
      // The centre control only sets Position to 5.
      editor.Record->Position = 5;
      Redraw(editor);
      return;
    case kHelp:
      ShowHelpTopic(editor.Dialog, Changing(editor) ? 4200 : 4400);
      return;
    case IDOK:
      FinishImageDialog(editor);
      return;
    case IDCANCEL:
      // Cancel ends with 0, so the page leaves its list as it was.
      EndDialog(editor.Dialog, 0);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR CALLBACK ImageWatermarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The editor is shared by the process; with none, every message gets default handling.
  ImageWatermarkEditor* editor = GetImageWatermarkEditor();
  if (!editor) return FALSE;
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // The dialog stays unbound until FillImageDialog sets Dialog. Without a param it never binds
    // and ignores its messages.
    editor->Dialog = nullptr;
    if (const auto* param = reinterpret_cast<const WatermarkDialogParam*>(lParam)) FillImageDialog(*editor, dialog, *param);
    return FALSE;
  }
  // Messages for another dialog, or before binding, are ignored.
  if (editor->Dialog != dialog || !editor->Record) return FALSE;
  switch (message) {
    case WM_COMMAND:
      OnImageCommand(*editor, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      DrawEditorItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), editor->Param.Data, *editor->Record, kPictures);
      return TRUE;
    case WM_HELP:
      ShowEditorHelp(dialog, kHelpContexts, *reinterpret_cast<const HELPINFO*>(lParam), !Changing(*editor));
      return TRUE;
    case WM_DESTROY:
      // Unbinding on destroy makes any later messages be ignored.
      editor->Dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace korla::ui
