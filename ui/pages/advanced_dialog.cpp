#include "ui/pages/advanced_dialog.h"

#include <utility>
#include <vector>

#include "ui/devmode/devmode_fields.h"
#include "ui/dll/language_dll.h"
#include "ui/dll/page_states.h"
#include "ui/pages/advanced_preview.h"
#include "ui/pages/page_common.h"
#include "ui/pages/page_pictures.h"

namespace korla::ui {
namespace {

enum : int {
  kDefaults = 1064,
  kPreview = 1387,
  kNegative = 1394,
  kTonerSaving = 1414,
  kRotate = 1415,
  kMirror = 1416,
  kDensity = 1438,
  kNegativeIcon = 1448,
  kTonerIcon = 1449,
};

constexpr SHORT kPoster = 22;

constexpr std::pair<int, UINT> kLabels[] = {{kTonerSaving, 4057}, {kNegative, 4058}, {kRotate, 4059}, {kMirror, 4060},
                                            {1437, 4061},         {IDOK, 1125},      {IDCANCEL, 176}, {1112, 1041},
                                            {kDefaults, 1011}};
constexpr std::pair<int, DWORD> kHelpContexts[] = {{kNegative, 1712}, {kTonerSaving, 1736}, {kRotate, 1702},
                                                   {kMirror, 1711},   {kDensity, 1456},     {kDefaults, 2005}};

DriverUIData* DataOf(HWND dialog) { return reinterpret_cast<DriverUIData*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
PrivateDevmode& Private(DriverUIData* data) { return *data->Fields.Private; }
HMODULE Language(DriverUIData* data) { return data->LanguageDll ? data->LanguageDll : ProcessLanguageDll(); }
void ShowIcon(HWND dialog, int id, bool show) { ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

SHORT ReadSetting(DriverUIData* data, const char* name, SHORT fallback) {
  SHORT value = fallback;
  if (FAILED(GetPrivateField(&data->Fields, name, &value, sizeof value))) value = fallback;
  return value;
}
void WriteSetting(DriverUIData* data, const char* name, SHORT value) {
  SetPrivateField(&data->Fields, name, &value, sizeof value);
}

// Several pages a sheet or a zoom rule out negative printing.
bool LayoutLocksNegative(DriverUIData* data) {
  const PrivateDevmode& priv = Private(data);
  return (priv.MultipleUp > 1 && priv.MultipleUp != kPoster) || priv.Zoom != 100;
}

void MoveDensity(AdvancedDlgState& state, SHORT position, bool enable) {
  SendMessageW(state.Density.window(), TBM_SETPOS, TRUE, position);
  state.Density.Enable(enable);
}

void LockNegative(AdvancedDlgState& state, bool locked) {
  if (locked) {
    state.NegativeBox.SetChecked(false);
    state.Negative = 0;
  }
  state.NegativeBox.Enable(!locked);
  ShowIcon(state.Dialog, kNegativeIcon, locked);
}

void LockTonerSaving(AdvancedDlgState& state, bool locked) {
  if (locked) {
    state.TonerSavingBox.SetChecked(false);
    state.TonerSaving = 0;
  }
  state.TonerSavingBox.Enable(!locked);
  ShowIcon(state.Dialog, kTonerIcon, locked);
}

void Changed(AdvancedDlgState& state) {
  InvalidateRect(GetDlgItem(state.Dialog, kPreview), nullptr, TRUE);
  SendMessageW(GetParent(state.Dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(state.Dialog), 0);
}

void InitAdvancedDialog(AdvancedDlgState& state, HWND dialog, DriverUIData* data) {
  state = AdvancedDlgState{};
  state.Dialog = dialog;
  SetPageTexts(dialog, Language(data), 4062, kLabels);
  SetFocus(GetDlgItem(dialog, kNegative));
  PrepareWarningIcon(dialog, kNegativeIcon, data);
  PrepareWarningIcon(dialog, kTonerIcon, data);
  state.NegativeTip = AddToolTip(dialog, kNegativeIcon, data);
  state.TonerTip = AddToolTip(dialog, kTonerIcon, data);
  state.Negative = ReadSetting(data, "Negative", 0);
  state.TonerSaving = ReadSetting(data, "TonerSavingMode", 0);
  state.Mirror = ReadSetting(data, "Mirror", 0);
  state.Rotate180 = ReadSetting(data, "Rotate180", 0);
  state.Thickness = ReadSetting(data, "Thickness", 1);
  state.Density.Attach(dialog, kDensity);
  state.TonerSavingBox.Attach(dialog, kTonerSaving);
  state.NegativeBox.Attach(dialog, kNegative);
  state.RotateBox.Attach(dialog, kRotate);
  state.MirrorBox.Attach(dialog, kMirror);
  SendMessageW(state.Density.window(), TBM_SETRANGE, TRUE, MAKELONG(0, 2));
  if (state.Thickness >= 0 && state.Thickness <= 2) SendMessageW(state.Density.window(), TBM_SETPOS, TRUE, state.Thickness);
  state.RotateBox.SetChecked(state.Rotate180 > 0);
  state.MirrorBox.SetChecked(state.Mirror > 0);
  // Both on, as no page sets them: toner saving wins, as the boxes show.
  if (state.TonerSaving > 0) {
    state.TonerSavingBox.SetChecked(true);
    LockNegative(state, true);
    MoveDensity(state, 0, false);
  } else if (state.Negative > 0) {
    state.NegativeBox.SetChecked(true);
    LockTonerSaving(state, true);
  }
  if (LayoutLocksNegative(data))
    LockNegative(state, true);
  else if (state.TonerSaving == 0)
    ShowIcon(dialog, kNegativeIcon, false);
}

void OnOk(AdvancedDlgState& state, DriverUIData* data) {
  WriteSetting(data, "Rotate180", state.Rotate180);
  WriteSetting(data, "Mirror", state.Mirror);
  WriteSetting(data, "Thickness", static_cast<SHORT>(SendMessageW(state.Density.window(), TBM_GETPOS, 0, 0)));
  WriteSetting(data, "Negative", state.Negative);
  WriteSetting(data, "TonerSavingMode", state.TonerSaving);
  EndDialog(state.Dialog, 0);
}

void OnTonerSaving(AdvancedDlgState& state, DriverUIData* data) {
  state.TonerSaving = !state.TonerSaving;
  state.TonerSavingBox.SetChecked(state.TonerSaving);
  if (state.TonerSaving) {
    LockNegative(state, true);
    MoveDensity(state, 0, false);
  } else {
    LockNegative(state, LayoutLocksNegative(data));
    MoveDensity(state, 1, true);
    state.Thickness = 1;
  }
}

void OnNegative(AdvancedDlgState& state) {
  state.Negative = !state.Negative;
  state.NegativeBox.SetChecked(state.Negative);
  LockTonerSaving(state, state.Negative);
}

void OnDefaults(AdvancedDlgState& state, DriverUIData* data) {
  state.Thickness = 1;
  state.TonerSaving = state.Rotate180 = state.Mirror = state.Negative = 0;
  LockTonerSaving(state, false);
  state.TonerSavingBox.SetChecked(false);
  MoveDensity(state, 1, true);
  for (CheckButton* box : {&state.NegativeBox, &state.RotateBox, &state.MirrorBox}) box->SetChecked(false);
  LockNegative(state, LayoutLocksNegative(data));
  Changed(state);
  SetFocus(GetDlgItem(state.Dialog, kDefaults));
}

void OnCommand(AdvancedDlgState& state, DriverUIData* data, int id) {
  switch (id) {
    case IDOK:
      OnOk(state, data);
      return;
    case IDCANCEL:
      EndDialog(state.Dialog, 0);
      return;
    case kTonerSaving:
      OnTonerSaving(state, data);
      break;
    case kNegative:
      OnNegative(state);
      break;
    case kRotate:
      state.Rotate180 = !state.Rotate180;
      state.RotateBox.SetChecked(state.Rotate180);
      break;
    case kMirror:
      state.Mirror = !state.Mirror;
      state.MirrorBox.SetChecked(state.Mirror);
      break;
    case kDefaults:
      OnDefaults(state, data);
      return;
    default:
      return;
  }
  Changed(state);
}

void OnDensity(AdvancedDlgState& state, WPARAM wParam) {
  const int request = LOWORD(wParam);
  if (request < TB_LINEUP || request > TB_THUMBTRACK) return;
  state.Thickness = request <= TB_PAGEDOWN ? static_cast<SHORT>(SendMessageW(state.Density.window(), TBM_GETPOS, 0, 0))
                                           : static_cast<SHORT>(HIWORD(wParam));
  Changed(state);
}

void TooltipText(AdvancedDlgState& state, DriverUIData* data, NMTTDISPINFOW& info) {
  const PrivateDevmode& priv = Private(data);
  const bool tonerTicked = Ticked(state.Dialog, kTonerSaving);
  std::vector<UINT> reasons;
  if (info.hdr.hwndFrom == state.NegativeTip) {
    if (tonerTicked) reasons = {5028};
    if (priv.Zoom != 100) reasons = priv.TonerSavingMode != 0 || tonerTicked ? std::vector<UINT>{5046, 5028} : std::vector<UINT>{5046};
    if (priv.MultipleUp > 1 && priv.MultipleUp != kPoster)
      reasons = tonerTicked ? std::vector<UINT>{5035, 5028} : std::vector<UINT>{5035};
  } else if (info.hdr.hwndFrom == state.TonerTip) {
    if (priv.Negative != 0 || Ticked(state.Dialog, kNegative)) reasons = {5029};
  } else {
    return;
  }
  SetJoinedTipText(info, Language(data), reasons);
}

// The sample page at its own size, lightened or darkened by the density.
void DrawPreview(AdvancedDlgState& state, DriverUIData* data, const DRAWITEMSTRUCT& item) {
  HBITMAP bitmap = LoadBitmapW(data->PictureDll,
                               MAKEINTRESOURCEW(AdvancedPreviewId(state.Negative, state.Rotate180, state.Mirror)));
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) {
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  const int rowBytes = (info.bmWidth * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowBytes) * info.bmHeight + 2048);
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), info.bmWidth, info.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  if (info.bmHeight > 0 && GetDIBits(item.hDC, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS))
    AdjustPreviewPixels(pixels, rowBytes, info.bmHeight, PreviewLevel(state.TonerSaving, state.Thickness));
  SetDIBitsToDevice(item.hDC, item.rcItem.left, item.rcItem.top, static_cast<DWORD>(info.bmWidth),
                    static_cast<DWORD>(info.bmHeight), 0, 0, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format,
                    DIB_RGB_COLORS);
  DeleteObject(bitmap);
}

}  // namespace

INT_PTR CALLBACK AdvancedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  AdvancedDlgState* state = GetAdvancedDlgState();
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    if (state && lParam) InitAdvancedDialog(*state, dialog, reinterpret_cast<DriverUIData*>(lParam));
    return 0;
  }
  DriverUIData* data = DataOf(dialog);
  if (!state || !data || state->Dialog != dialog) return 0;
  switch (message) {
    case WM_COMMAND:
      OnCommand(*state, data, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == state->Density.window()) OnDensity(*state, wParam);
      return 0;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFOW)
        TooltipText(*state, data, *reinterpret_cast<NMTTDISPINFOW*>(lParam));
      return 0;
    case WM_DRAWITEM:
      if (wParam == kPreview) DrawPreview(*state, data, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    case WM_HELP:
      ShowContextHelp(dialog, *reinterpret_cast<const HELPINFO*>(lParam), kHelpContexts);
      return 0;
    case WM_MOUSEMOVE:
      RefreshToolTip(dialog, state->NegativeTip, kNegativeIcon);
      RefreshToolTip(dialog, state->TonerTip, kTonerIcon);
      return 0;
    default:
      return 0;
  }
}

}  // namespace korla::ui
