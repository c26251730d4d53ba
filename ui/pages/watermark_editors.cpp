/*
 * Helpers shared by the text and image watermark dialogs. The working record is per thread, so
 * both editors opened on one thread edit the same instance. The preview control id is chosen from
 * the data's orientation and used for showing, redrawing and owner drawing. Messages and the
 * reserved name load from the data's language DLL, or from the driver module when there is none.
 */
#include "ui/pages/watermark_editors.h"

#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/driver_module.h"
#include "ui/lang/lang_string.h"
#include "ui/pages/page_messages.h"
#include "ui/pages/page_pictures.h"
#include "ui/pages/watermark_preview.h"

namespace korla::ui {
namespace {

constexpr UINT kPosterWatermarkId = 2067, kPosterCaptionId = 5004, kNewNameId = 5025;
constexpr SHORT kPosterUp = 22;

}  // namespace

WatermarkData& WorkingWatermark() {
  // thread_local gives each thread its own record, zero-initialised on its first use there.
  thread_local WatermarkData working{};
  return working;
}

int PreviewControlFor(DriverUIData* data) {
  SHORT orientation = DMORIENT_PORTRAIT;
  // Null data or a failed orientation read falls back to the portrait control 1193.
  if (!data || FAILED(GetPublicField(&data->Fields, DM_ORIENTATION, &orientation))) return 1193;
  return orientation == DMORIENT_PORTRAIT ? 1193 : 1350;
}

void ShowPreviewControl(HWND dialog, DriverUIData* data) {
  const bool portrait = PreviewControlFor(data) == 1193;
  // The other orientation's control is hidden and also disabled, so only the visible preview takes
  // input.
  HWND shown = GetDlgItem(dialog, portrait ? 1193 : 1350), hidden = GetDlgItem(dialog, portrait ? 1350 : 1193);
  ShowWindow(shown, SW_SHOW);
  EnableWindow(shown, TRUE);
  ShowWindow(hidden, SW_HIDE);
  EnableWindow(hidden, FALSE);
}

void RedrawEditorPreview(HWND dialog, DriverUIData* data) {
  // FALSE leaves the background unerased; the owner draw repaints the whole control.
  InvalidateRect(GetDlgItem(dialog, PreviewControlFor(data)), nullptr, FALSE);
}

void DrawEditorItem(const DRAWITEMSTRUCT& item, DriverUIData* data, const WatermarkData& record,
                    std::span<const std::pair<UINT, WORD>> pictures) {
  // Only the control of the current orientation draws the preview.
  if (static_cast<int>(item.CtlID) == PreviewControlFor(data)) {
    DrawWatermarkPreview(item.hwndItem, 0, record);
    return;
  }
  // Every pair whose control id matches the item is drawn, with its bitmap placed top left.
  for (auto [control, bitmap] : pictures)
    if (item.CtlID == control) DrawItemPicture(item, data, bitmap, PicturePlace::kTopLeft);
}

void ShowEditorHelp(HWND dialog, std::span<const EditorHelp> contexts, const HELPINFO& info, bool newEntry) {
  for (const EditorHelp& help : contexts)
    if (info.iCtrlId == help.Control) ShowHelpTopic(dialog, newEntry ? help.New : help.Changed);
}

HMODULE EditorLanguage(const WatermarkDialogParam& param) {
  return param.Data && param.Data->LanguageDll ? param.Data->LanguageDll : DriverModuleHandle();
}

int ShowEditorBox(HWND dialog, const WatermarkDialogParam& param, UINT textId, UINT style, UINT captionId) {
  return ShowLanguageBox(dialog, EditorLanguage(param), textId, captionId, style);
}

bool RefusesPosterWatermark(HWND dialog, const WatermarkDialogParam& param) {
  // Without UI data the dialog never refuses; otherwise it refuses only when MultipleUp equals 22.
  if (!param.Data || param.Data->Fields.Private->MultipleUp != kPosterUp) return false;
  ShowEditorBox(dialog, param, kPosterWatermarkId, MB_OK | MB_ICONWARNING, kPosterCaptionId);
  return true;
}

bool IsReservedWatermarkName(std::u16string_view name, const WatermarkDialogParam& param) {
  WCHAR reserved[64];
  // The localised name is read into a 64-character buffer.
  LoadLangString(EditorLanguage(param), kNewNameId, reserved, 64);
  return name == FieldText(reserved);
}

}  // namespace korla::ui
