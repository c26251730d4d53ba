#include "ui/pages/watermark_editors.h"

#include "ui/devmode/devmode_fields.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/driver_module.h"
#include "ui/lang/lang_string.h"
#include "ui/pages/page_messages.h"

namespace korla::ui {
namespace {

constexpr UINT kPosterWatermarkId = 2067, kPosterCaptionId = 5004, kNewNameId = 5025;
constexpr SHORT kPosterUp = 22;

}  // namespace

WatermarkData& WorkingWatermark() {
  thread_local WatermarkData working{};
  return working;
}

int PreviewControlFor(DriverUIData* data) {
  SHORT orientation = DMORIENT_PORTRAIT;
  if (!data || FAILED(GetPublicField(&data->Fields, DM_ORIENTATION, &orientation))) return 1193;
  return orientation == DMORIENT_PORTRAIT ? 1193 : 1350;
}

void ShowPreviewControl(HWND dialog, DriverUIData* data) {
  const bool portrait = PreviewControlFor(data) == 1193;
  HWND shown = GetDlgItem(dialog, portrait ? 1193 : 1350), hidden = GetDlgItem(dialog, portrait ? 1350 : 1193);
  ShowWindow(shown, SW_SHOW);
  EnableWindow(shown, TRUE);
  ShowWindow(hidden, SW_HIDE);
  EnableWindow(hidden, FALSE);
}

HMODULE EditorLanguage(const WatermarkDialogParam& param) {
  return param.Data && param.Data->LanguageDll ? param.Data->LanguageDll : DriverModuleHandle();
}

int ShowEditorBox(HWND dialog, const WatermarkDialogParam& param, UINT textId, UINT style, UINT captionId) {
  return ShowLanguageBox(dialog, EditorLanguage(param), textId, captionId, style);
}

bool RefusesPosterWatermark(HWND dialog, const WatermarkDialogParam& param) {
  if (!param.Data || param.Data->Fields.Private->MultipleUp != kPosterUp) return false;
  ShowEditorBox(dialog, param, kPosterWatermarkId, MB_OK | MB_ICONWARNING, kPosterCaptionId);
  return true;
}

bool IsReservedWatermarkName(std::u16string_view name, const WatermarkDialogParam& param) {
  WCHAR reserved[64];
  LoadLangString(EditorLanguage(param), kNewNameId, reserved, 64);
  return name == FieldText(reserved);
}

}  // namespace korla::ui
