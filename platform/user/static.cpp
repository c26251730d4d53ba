// The "Static" class: text, frames and pictures, with STN_CLICKED when asked.
#include "platform/resources/resources.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
  WORD imageResource = 0;  // the picture a template names by number
};

void Paint(HWND control, const StaticState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  RECT r{};
  GetClientRect(control, &r);
  auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  DWORD type = style & SS_TYPEMASK;
  HBRUSH background = ParentColors(control, dc, WM_CTLCOLORSTATIC);
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(control)), 0, ODA_DRAWENTIRE, 0, control, dc, r, 0};
    SendMessageW(GetParent(control), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  } else if (type == SS_BLACKRECT) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  } else if (type == SS_ETCHEDHORZ) {
    DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
  } else if (type <= SS_RIGHT) {
    if (background) FillRect(dc, &r, background);
    if (style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_WORDBREAK | (type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT) |
                  ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SelectObject(dc, oldFont);
  }
  EndPaint(control, &paint);
}

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<StaticState>(control, message);
  if (!state) return DefWindowProcW(control, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (IS_INTRESOURCE(create->lpszName))
        state->imageResource = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(create->lpszName));
      return DefWindowProcW(control, message, wParam, lParam);
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Only a static that reports clicks takes the mouse; the others let it
      // through to what lies beneath.
      if (!(GetWindowLongW(control, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(control, message, wParam, lParam);
    case STM_SETIMAGE:
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(
          std::exchange(state->image, reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam)));
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state->image);
    case WM_LBUTTONUP:
      if (GetWindowLongW(control, GWL_STYLE) & SS_NOTIFY) NotifyParent(control, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongW(control, GWL_STYLE) & SS_NOTIFY) NotifyParent(control, STN_DBLCLK);
      return 0;
    case WM_PAINT:
      Paint(control, *state);
      return 0;
    case WM_NCDESTROY:
      DeleteControlState<StaticState>(control);
      return 0;
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

const SystemClass kStaticClass(u"Static", StaticProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
