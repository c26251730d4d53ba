// The "Static" class: text, frames and pictures, with STN_CLICKED when asked.
#include "platform/resources/resources.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace korla::user {
namespace {

struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
  WORD imageResource = 0;  // the picture a template names by number
};

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<StaticState>(control, message);
  if (!state) return DefWindowProcW(control, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (IS_INTRESOURCE(create->lpszName))
        state->imageResource = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(create->lpszName));
      return DefWindowProcW(control, message, wParam, lParam);
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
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
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_NCDESTROY:
      DeleteControlState<StaticState>(control);
      return 0;
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

const SystemClass kStaticClass(u"Static", StaticProc, kControlExtra);

}  // namespace
}  // namespace korla::user
