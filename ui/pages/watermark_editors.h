// The two watermark editors opened by the watermark page: the text editor
// and the image dialog, with what they share: the thread's working record,
// the choice of the preview control and their messages.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "ui/dll/ui_data.h"
#include "ui/pages/dlg_controls.h"
#include "ui/pages/watermark_edits.h"
#include "ui/pages/watermark_page.h"

namespace korla::ui {

struct TextWatermarkEditor {
  HWND Dialog = nullptr;
  WatermarkData* Record = nullptr;
  bool NewEntry = false;
  WatermarkDialogParam Param{};
  IntegerEdit PosXEdit, PosYEdit, AngleEdit;  // 1237, 1239, 1228
  IntegerSpin PosXSpin, PosYSpin, AngleSpin;  // 1238, 1245, 1229
  TextEdit NameEdit{64};                      // 1173
  TextEdit TextField{60};                     // 1218
  RadioGroup PositionGroup;
  CheckButton Centre;  // 1240
  CheckButton Placed;  // 1125, with the position edits and spins
  DlgControl Sizes, Darkness;  // 1010, 1393
  std::u16string LastName;     // the last accepted name text
  // The stored list the entry's unique name is made against, read once.
  std::optional<std::vector<WatermarkData>> Stored;
  HFONT BoldFont = nullptr, BoldItalicFont = nullptr;
  bool Bound = false;
};

struct ImageWatermarkEditor {
  HWND Dialog = nullptr;
  WatermarkData* Record = nullptr;
  WatermarkDialogParam Param{};
  TextEdit NameEdit{16};  // 1173
  PlainEdit PathEdit;     // 1207
  std::u16string LastName;
};

INT_PTR CALLBACK TextWatermarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ImageWatermarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The thread's working record, shared by both editors in turn.
WatermarkData& WorkingWatermark();
// 1193 for a portrait page (or an orientation that cannot be read), else 1350.
int PreviewControlFor(DriverUIData* data);
// Shows the preview control of the orientation and hides the other.
void ShowPreviewControl(HWND dialog, DriverUIData* data);
void RedrawEditorPreview(HWND dialog, DriverUIData* data);
// The visible preview with the record, or a picture control with its bitmap
// of the picture DLL (control id, bitmap id).
void DrawEditorItem(const DRAWITEMSTRUCT& item, DriverUIData* data, const WatermarkData& record,
                    std::span<const std::pair<UINT, WORD>> pictures);
// A control's help context for a new and for a changed entry.
struct EditorHelp {
  int Control;
  DWORD New, Changed;
};
void ShowEditorHelp(HWND dialog, std::span<const EditorHelp> contexts, const HELPINFO& info, bool newEntry);
// The language DLL of the dialog's UI data, or the driver module.
HMODULE EditorLanguage(const WatermarkDialogParam& param);
// A message box of the editors, caption 2000 unless given.
int ShowEditorBox(HWND dialog, const WatermarkDialogParam& param, UINT textId, UINT style = MB_OK | MB_ICONWARNING,
                  UINT captionId = 2000);
// Poster printing takes no watermark: warning 2067 (caption 5004).
bool RefusesPosterWatermark(HWND dialog, const WatermarkDialogParam& param);
// The name equals the localised "<New>" (string 5025).
bool IsReservedWatermarkName(std::u16string_view name, const WatermarkDialogParam& param);

}  // namespace korla::ui
