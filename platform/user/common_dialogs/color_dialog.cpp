// ChooseColorW: the colour dialog. A colour is chosen among the 48 basic
// and 16 custom colours, or, with the dialog fully open, defined on the
// spectrum and luminance bar or by typing its hue, saturation and luminance
// or its red, green and blue. "Add to Custom Colors" writes the colour into
// the caller's custom colours at once; OK gives it in rgbResult.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/kernel/module.h"
#include "platform/resources/resources.h"
#include "platform/user/common_dialogs/color_hls.h"
#include "platform/user/common_dialogs/common_dialogs.h"
#include "platform/user/common_dialogs/dialog_ids.h"
#include "platform/user/common_dialogs/dialog_run.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace korla::common_dialogs {
namespace {

// Both grids are 8 wide, so the 48 basic colours form 6 rows and the 16 custom colours form 2;
// CellAt and DrawGrid get the row count by dividing.
constexpr int kBasicColumns = 8, kCustomColumns = 8;
constexpr int kCustomCount = 16;
// Laid out row by row: entry i sits at column i % 8, row i / 8 of the basic grid.
constexpr std::array<COLORREF, 48> kBasicColors = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255), RGB(0, 128, 255),
    RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),
    RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),    RGB(0, 0, 0),       RGB(128, 128, 0),
    RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 64, 64),    RGB(255, 255, 255),
};

// Sent by a picking area to the dialog: wParam its id, lParam the point.
constexpr UINT kPickMessage = WM_USER + 0x60;
// The controls Init subclasses with PickerProc; Draw also paints each of them through WM_DRAWITEM.
constexpr int kPickers[] = {COLOR_BOX1, COLOR_CUSTOM1, COLOR_RAINBOW, COLOR_LUMSCROLL};
constexpr int kRgbEdits[] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
constexpr int kHlsEdits[] = {COLOR_HUE, COLOR_SAT, COLOR_LUM};

// Per-call state. It lives on ChooseColorW's stack for the whole dialog and is reached through the
// dialog's DWLP_USER slot.
struct ColorDialog {
  CHOOSECOLORW* cc = nullptr;
  COLORREF* custom = nullptr;  // the caller's 16 colours, or ownCustom when it gave none
  std::array<COLORREF, kCustomCount> ownCustom{};
  COLORREF current = 0;
  // Kept beside current so that a hue and saturation set on the spectrum or typed stay as given,
  // instead of being worked out again from the colour.
  Hls hls;
  int basic = -1;       // the basic colour chosen, if any
  int customSlot = 0;   // the custom colour chosen: where "Add" writes
  bool updating = false;  // the dialog is writing its own edits
  int collapsedBy = 0;    // pixels the dialog was narrowed by while not fully open
};

// Valid only after WM_INITDIALOG has stored the pointer; ColorDialogProc checks that the slot is
// nonzero before calling this.
ColorDialog& StateOf(HWND dialog) { return *reinterpret_cast<ColorDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The picking areas take the mouse for the dialog, which needs the point.
LRESULT CALLBACK PickerProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // The control's own window procedure, which Init saves here before replacing it.
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_USERDATA));
  // Reports the press with the control-relative point in lParam, then lets the control handle
  // every message as before.
  if (message == WM_LBUTTONDOWN) SendMessageW(GetParent(control), kPickMessage, static_cast<WPARAM>(GetDlgCtrlID(control)), lParam);
  return CallWindowProcW(original, control, message, wParam, lParam);
}

void Redraw(HWND dialog, std::initializer_list<int> ids) {
  for (int id : ids) InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

void WriteEdits(HWND dialog, ColorDialog& state, bool rgb, bool hls) {
  // SetDlgItemInt makes the edits send EN_CHANGE. With updating set, ColorDialogProc ignores
  // those, so writing the edits doesn't read them back and start over.
  state.updating = true;
  if (rgb) {
    SetDlgItemInt(dialog, COLOR_RED, GetRValue(state.current), FALSE);
    SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(state.current), FALSE);
    SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(state.current), FALSE);
  }
  if (hls) {
    SetDlgItemInt(dialog, COLOR_HUE, static_cast<UINT>(state.hls.hue), FALSE);
    SetDlgItemInt(dialog, COLOR_SAT, static_cast<UINT>(state.hls.saturation), FALSE);
    SetDlgItemInt(dialog, COLOR_LUM, static_cast<UINT>(state.hls.luminance), FALSE);
  }
  state.updating = false;
}

// Makes `color` the current colour; the edits of a group being typed in keep their text.
void SetCurrent(HWND dialog, ColorDialog& state, COLORREF color, const Hls* hls, bool writeRgb = true, bool writeHls = true) {
  state.current = color;
  state.hls = hls ? *hls : ToHls(color);
  // While red, green or blue is being typed, writeRgb is false: those edits keep what is being
  // typed, and only the hue, saturation and luminance edits follow.
  WriteEdits(dialog, state, writeRgb, writeHls);
  Redraw(dialog, {COLOR_CURRENT, COLOR_LUMSCROLL, COLOR_RAINBOW});
}

// A number typed in an edit, kept within 0..maximum; an edit above the
// maximum is corrected to it.
int ReadEdit(HWND dialog, ColorDialog& state, int id, int maximum) {
  BOOL read = FALSE;
  UINT value = GetDlgItemInt(dialog, id, &read, FALSE);
  // An empty edit, or one that doesn't hold an unsigned number, reads as 0.
  if (!read) return 0;
  if (value > static_cast<UINT>(maximum)) {
    // The rewrite sends EN_CHANGE too, and updating keeps it from re-entering. Typing 300 into
    // blue leaves 255 in the edit and returns 255.
    state.updating = true;
    SetDlgItemInt(dialog, id, static_cast<UINT>(maximum), FALSE);
    state.updating = false;
    return maximum;
  }
  return static_cast<int>(value);
}

void RgbTyped(HWND dialog, ColorDialog& state) {
  COLORREF color = RGB(ReadEdit(dialog, state, COLOR_RED, 255), ReadEdit(dialog, state, COLOR_GREEN, 255),
                       ReadEdit(dialog, state, COLOR_BLUE, 255));
  SetCurrent(dialog, state, color, nullptr, false, true);
}

void HlsTyped(HWND dialog, ColorDialog& state) {
  // The braces fill Hls in the order hue, luminance, saturation, the same order DrawRainbow and
  // DrawLuminance use. Hue stops one below kHlsMax; the other two stop at it.
  Hls hls{ReadEdit(dialog, state, COLOR_HUE, kHlsMax - 1), ReadEdit(dialog, state, COLOR_LUM, kHlsMax),
          ReadEdit(dialog, state, COLOR_SAT, kHlsMax)};
  SetCurrent(dialog, state, FromHls(hls), &hls, true, false);
}

RECT ClientOf(HWND dialog, int id) {
  RECT r{};
  GetClientRect(GetDlgItem(dialog, id), &r);
  return r;
}

// The cell of a grid of `columns` columns and `count` cells under a point.
int CellAt(RECT area, int columns, int count, POINT at) {
  // For 48 colours in 8 columns there are 6 rows. In a 160 by 120 area the cells are 20 by 20, and
  // a point at (45, 30) gives column 2, row 1, cell 10.
  const int rows = count / columns;
  // Cell sizes of at least 1 keep the divisions below defined when the control is smaller than the
  // grid.
  const int width = std::max<int>(1, area.right / columns), height = std::max<int>(1, area.bottom / rows);
  // Clamping sends points at or past the right or bottom edge, or left of or above the origin, to
  // the nearest column or row.
  const int column = std::clamp<int>(at.x / width, 0, columns - 1), row = std::clamp<int>(at.y / height, 0, rows - 1);
  return row * columns + column;
}

void Pick(HWND dialog, ColorDialog& state, int id, POINT at) {
  const RECT area = ClientOf(dialog, id);
  // bottom is the last pixel row, so y = 0 gives kHlsMax and y = bottom gives 0 for saturation and
  // luminance, matching where the drawings put their marks.
  const int width = std::max<int>(1, area.right), bottom = std::max<int>(1, area.bottom - 1);
  switch (id) {
    case COLOR_BOX1:
      state.basic = CellAt(area, kBasicColumns, static_cast<int>(kBasicColors.size()), at);
      SetCurrent(dialog, state, kBasicColors[static_cast<std::size_t>(state.basic)], nullptr);
      break;
    case COLOR_CUSTOM1:
      state.customSlot = CellAt(area, kCustomColumns, kCustomCount, at);
      // Choosing a custom colour unframes any basic one. Picking a basic colour leaves customSlot
      // unchanged, so Add still writes there.
      state.basic = -1;
      SetCurrent(dialog, state, state.custom[state.customSlot], nullptr);
      break;
    case COLOR_RAINBOW: {
      Hls hls = state.hls;
      hls.hue = std::clamp<int>(at.x * kHlsMax / width, 0, kHlsMax - 1);
      hls.saturation = std::clamp<int>(kHlsMax - at.y * kHlsMax / bottom, 0, kHlsMax);
      if (hls.luminance == 0 || hls.luminance == kHlsMax) hls.luminance = kHlsMax / 2;  // else the spectrum would be lost
      SetCurrent(dialog, state, FromHls(hls), &hls);
      break;
    }
    case COLOR_LUMSCROLL: {
      Hls hls = state.hls;
      hls.luminance = std::clamp<int>(kHlsMax - at.y * kHlsMax / bottom, 0, kHlsMax);
      SetCurrent(dialog, state, FromHls(hls), &hls);
      break;
    }
  }
  Redraw(dialog, {COLOR_BOX1, COLOR_CUSTOM1});
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
  // One brush per fill, deleted at once, so no GDI object outlives the paint.
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A grid of colour swatches; the chosen one is framed.
void DrawGrid(HDC dc, RECT area, const COLORREF* colors, int count, int columns, int chosen) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  const int rows = count / columns;
  // Integer division leaves any remainder of the area as a face-coloured margin at the right and
  // bottom.
  const int width = area.right / columns, height = area.bottom / rows;
  for (int i = 0; i < count; ++i) {
    RECT cell{(i % columns) * width, (i / columns) * height, (i % columns + 1) * width, (i / columns + 1) * height};
    // chosen is -1 when nothing is chosen, and then no cell is framed.
    if (i == chosen) FrameRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT swatch{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
    // BF_ADJUST shrinks swatch by the edge, so Fill colours only the inside.
    DrawEdge(dc, &swatch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(dc, swatch, colors[i]);
  }
}

// Pixels of a picture, top row first, drawn at (x, y).
void DrawPixels(HDC dc, int x, int y, int width, int height, const std::vector<DWORD>& pixels) {
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, matching the order of pixels. At 32 bits per
  // pixel with BI_RGB each DWORD is one pixel, so pixels must hold width × height entries.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height),
                    pixels.data(), &info, DIB_RGB_COLORS);
}

// A COLORREF keeps red in its low byte, while a 32-bit DIB pixel keeps blue there; RGB(255, 128,
// 0) becomes 0xFF8000.
DWORD Pixel(COLORREF c) { return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c); }

// The spectrum: hue across, saturation up, at middle luminance; a cross marks the current colour.
void DrawRainbow(HDC dc, RECT area, const Hls& current) {
  const int width = area.right, height = area.bottom;
  // A height of 1 would divide by zero in height - 1 below.
  if (width <= 0 || height <= 1) return;
  std::vector<DWORD> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y * width + x)] =
          Pixel(FromHls({x * kHlsMax / width, kHlsMax / 2, kHlsMax - y * kHlsMax / (height - 1)}));
  DrawPixels(dc, 0, 0, width, height, pixels);
  // The inverse of Pick's mapping, up to integer rounding, so the cross lands where the spectrum
  // was clicked.
  const int cx = current.hue * width / kHlsMax, cy = (kHlsMax - current.saturation) * (height - 1) / kHlsMax;
  // Four bars 3 pixels thick around the point, leaving a 5-pixel gap at the centre so the colour
  // there stays visible.
  for (RECT bar : {RECT{cx - 7, cy - 1, cx - 2, cy + 2}, RECT{cx + 3, cy - 1, cx + 8, cy + 2}, RECT{cx - 1, cy - 7, cx + 2, cy - 2},
                   RECT{cx - 1, cy + 3, cx + 2, cy + 8}})
    FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The luminance bar of the current hue and saturation, with an arrow at the current luminance.
void DrawLuminance(HDC dc, RECT area, const Hls& current) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  // The bar leaves 8 pixels on the right for the arrow. Its top row has luminance kHlsMax and its
  // bottom row 0.
  const int barWidth = std::max<int>(1, area.right - 8), height = area.bottom;
  if (height <= 1) return;
  std::vector<DWORD> pixels(static_cast<std::size_t>(barWidth * height));
  for (int y = 0; y < height; ++y) {
    DWORD pixel = Pixel(FromHls({current.hue, kHlsMax - y * kHlsMax / (height - 1), current.saturation}));
    std::fill_n(pixels.begin() + y * barWidth, barWidth, pixel);
  }
  DrawPixels(dc, 0, 0, barWidth, height, pixels);
  const int y = (kHlsMax - current.luminance) * (height - 1) / kHlsMax;
  for (int i = 0; i < 5; ++i) {  // an arrow pointing left, rows 1 to 5 pixels wide
    RECT upper{barWidth + 1 + i, y - 4 + i, barWidth + 6, y - 3 + i}, lower{barWidth + 1 + i, y + 4 - i, barWidth + 6, y + 5 - i};
    FillRect(dc, &upper, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &lower, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
}

void Draw(HWND dialog, const ColorDialog& state, const DRAWITEMSTRUCT& item) {
  // The DC is the control's, so drawing uses coordinates from the control's top-left corner.
  RECT area{0, 0, item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top};
  switch (item.CtlID) {
    case COLOR_BOX1:
      DrawGrid(item.hDC, area, kBasicColors.data(), static_cast<int>(kBasicColors.size()), kBasicColumns, state.basic);
      break;
    case COLOR_CUSTOM1: DrawGrid(item.hDC, area, state.custom, kCustomCount, kCustomColumns, state.customSlot); break;
    case COLOR_RAINBOW: DrawRainbow(item.hDC, area, state.hls); break;
    case COLOR_LUMSCROLL: DrawLuminance(item.hDC, area, state.hls); break;
    case COLOR_CURRENT:
      DrawEdge(item.hDC, &area, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      Fill(item.hDC, area, state.current);
      break;
  }
}

// The controls of the right part: those that start right of the custom colours.
std::vector<HWND> RightPart(HWND dialog) {
  // The children are compared with the custom grid in screen coordinates. A control whose left
  // edge is at or right of the grid's right edge belongs to the right part, whether it is shown or
  // hidden.
  RECT left{};
  GetWindowRect(GetDlgItem(dialog, COLOR_CUSTOM1), &left);
  std::vector<HWND> controls;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    if (r.left >= left.right) controls.push_back(child);
  }
  return controls;
}

// Narrows the dialog to its left part, keeping on the right the margin it has on the left.
void Collapse(HWND dialog, ColorDialog& state) {
  RECT window{}, client{}, custom{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  GetWindowRect(GetDlgItem(dialog, COLOR_CUSTOM1), &custom);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  for (HWND control : RightPart(dialog)) ShowWindow(control, SW_HIDE);
  // The client's right edge minus the grid's right edge, less the left margin. With the client
  // from x 100 to 700 on screen and the grid from 110 to 300, 390 pixels go and 10 remain on each
  // side.
  state.collapsedBy = (origin.x + client.right) - custom.right - (custom.left - origin.x);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left - state.collapsedBy, window.bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Expand(HWND dialog, ColorDialog& state) {
  // Does nothing unless Collapse ran. exchange zeroes collapsedBy, so a second press can't widen
  // the dialog again.
  if (!state.collapsedBy) return;
  RECT window{};
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + std::exchange(state.collapsedBy, 0),
               window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND control : RightPart(dialog)) ShowWindow(control, SW_SHOW);
  EnableWindow(GetDlgItem(dialog, COLOR_MIX), FALSE);
  SetFocus(GetDlgItem(dialog, COLOR_HUE));
}

void Init(HWND dialog, ColorDialog& state) {
  CHOOSECOLORW& cc = *state.cc;
  // Without the caller's array, Add writes to ownCustom, which is lost when the dialog ends.
  state.custom = cc.lpCustColors ? cc.lpCustColors : state.ownCustom.data();
  // The high byte of rgbResult is dropped so the colour can compare equal to table entries.
  state.current = (cc.Flags & CC_RGBINIT) ? cc.rgbResult & 0xFFFFFF : RGB(0, 0, 0);
  auto basic = std::find(kBasicColors.begin(), kBasicColors.end(), state.current);
  if (basic != kBasicColors.end()) {
    state.basic = static_cast<int>(basic - kBasicColors.begin());
  } else if (auto custom = std::find(state.custom, state.custom + kCustomCount, state.current); custom != state.custom + kCustomCount) {
    state.customSlot = static_cast<int>(custom - state.custom);
  }
  for (int id : kPickers) {
    HWND picker = GetDlgItem(dialog, id);
    // The old procedure goes into GWLP_USERDATA before the new one is set, because PickerProc
    // reads it on every message.
    SetWindowLongPtrW(picker, GWLP_USERDATA, GetWindowLongPtrW(picker, GWLP_WNDPROC));
    SetWindowLongPtrW(picker, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PickerProc));
  }
  if (!(cc.Flags & CC_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
  if (cc.Flags & CC_PREVENTFULLOPEN) EnableWindow(GetDlgItem(dialog, COLOR_MIX), FALSE);
  SetCurrent(dialog, state, state.current, nullptr);
  // When fully open, the Define button is disabled from the start. Otherwise the dialog is
  // narrowed, even with CC_PREVENTFULLOPEN, where the button is already disabled.
  if (cc.Flags & CC_FULLOPEN) EnableWindow(GetDlgItem(dialog, COLOR_MIX), FALSE);
  else Collapse(dialog, state);
}

bool IsOneOf(int id, const int (&ids)[3]) { return std::find(std::begin(ids), std::end(ids), id) != std::end(ids); }

INT_PTR CALLBACK ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the ColorDialog that ChooseColorW passed to RunDialog.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Init(dialog, StateOf(dialog));
    return TRUE;
  }
  // Messages that arrive before WM_INITDIALOG find the slot empty and get default handling.
  if (!GetWindowLongPtrW(dialog, DWLP_USER)) return FALSE;
  ColorDialog& state = StateOf(dialog);
  switch (message) {
    case kPickMessage:
      Pick(dialog, state, static_cast<int>(wParam), POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return TRUE;
    case WM_DRAWITEM:
      Draw(dialog, state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_CHANGE) {
        if (!state.updating && IsOneOf(id, kRgbEdits)) RgbTyped(dialog, state);
        if (!state.updating && IsOneOf(id, kHlsEdits)) HlsTyped(dialog, state);
        return TRUE;
      }
      switch (id) {
        case IDOK:
          // Only OK writes rgbResult. Cancel leaves it, while custom colours already added stay in
          // the caller's array.
          state.cc->rgbResult = state.current;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case COLOR_MIX: Expand(dialog, state); return TRUE;
        case COLOR_ADD:
          state.custom[state.customSlot] = state.current;
          // Add moves on cyclically, with slot 15 wrapping to 0, so repeated adds fill the custom
          // colours in turn.
          state.customSlot = (state.customSlot + 1) % kCustomCount;
          Redraw(dialog, {COLOR_CUSTOM1});
          return TRUE;
        case pshHelp:
          SendHelpToOwner(dialog, state.cc);
          return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace
}  // namespace korla::common_dialogs

using namespace korla::common_dialogs;

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc) {
  SetExtendedError(0);
  if (!cc) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (cc->lStructSize != sizeof(CHOOSECOLORW)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // Lives until RunDialog returns, which covers every message that reaches StateOf.
  ColorDialog state;
  state.cc = cc;
  return RunDialog(kColorTemplate, cc->hwndOwner, ColorDialogProc, reinterpret_cast<LPARAM>(&state));
}
