// Helpers of the control window procedures: each control keeps its state in
// an object whose address is its first extra window value.
#pragma once

#include <algorithm>
#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/gdi/icon.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace korla::user {

inline constexpr int kControlExtra = sizeof(LONG_PTR);

// The control's state, made at WM_NCCREATE and deleted after WM_NCDESTROY.
template <typename State>
State* ControlState(HWND window, UINT message) {
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, 0));
  if (message == WM_NCCREATE && !state) {
    state = new State;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
  }
  return state;
}

template <typename State>
void DeleteControlState(HWND window) {
  delete reinterpret_cast<State*>(GetWindowLongPtrW(window, 0));
  SetWindowLongPtrW(window, 0, 0);
}

// WM_COMMAND with a notification code to the control's parent.
inline void NotifyParent(HWND control, WORD code) {
  SendMessageW(GetParent(control), WM_COMMAND, MAKELONG(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The messages every control answers alike: its font, and no erasing apart
// from painting (each control paints its whole area). nullopt for others.
inline std::optional<LRESULT> CommonControlMessage(HFONT& font, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_SETFONT:
      font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font);
    case WM_ERASEBKGND:
      return 1;
    default:
      return std::nullopt;
  }
}

// The font a control draws with: the one WM_SETFONT gave it, else the GUI font.
inline HFONT ControlFont(HFONT font) {
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The height of a line of text in a control's font (see ControlFont).
inline LONG LineHeightOf(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(font));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<LONG>(metrics.tmHeight, 1);
}

// The size of a picture a control shows: a bitmap (IMAGE_BITMAP), or an icon
// or cursor; {0, 0} when there is none.
inline SIZE ImageSize(HANDLE image, UINT type) {
  if (type == IMAGE_BITMAP) {
    BITMAP bitmap{};
    return GetObjectW(image, sizeof bitmap, &bitmap) ? SIZE{bitmap.bmWidth, bitmap.bmHeight} : SIZE{0, 0};
  }
  auto icon = gdi::LookupIcon(static_cast<HICON>(image));
  return icon ? SIZE{icon->image.width(), icon->image.height()} : SIZE{0, 0};
}

// Asks the parent for the control's colours (WM_CTLCOLOR*): sets them on the
// DC and gives the background brush.
inline HBRUSH ParentColors(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  return reinterpret_cast<HBRUSH>(SendMessageW(parent ? parent : control, message, reinterpret_cast<WPARAM>(dc),
                                               reinterpret_cast<LPARAM>(control)));
}

}  // namespace korla::user
