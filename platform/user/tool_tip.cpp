// The tool tip control ("tooltips_class32"): texts for tools (controls or
// areas of a window), fixed, from a string resource, or asked of the tool's
// window with TTN_GETDISPINFOW when a person hovers. Headless: a tip is never
// shown on its own; the automation asks for the text a person would see.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/classes.h"
#include "platform/user/common_controls.h"
#include "platform/user/control_state.h"
#include "platform/user/tool_tip.h"

namespace korla::user {
namespace {

struct Tool {
  UINT flags = 0;
  HWND window = nullptr;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  LPWSTR text = nullptr;  // LPSTR_TEXTCALLBACKW or a resource number; else see `own`
  std::u16string own;
  LPARAM param = 0;
};

struct ToolTipState {
  std::vector<Tool> tools;
  bool active = true;
  int maxWidth = -1;
  COLORREF background = RGB(255, 255, 225);
  COLORREF foreground = RGB(0, 0, 0);
};

Tool ToolFrom(const TTTOOLINFOW& info) {
  Tool tool{info.uFlags, info.hwnd, info.uId, info.hinst, info.lpszText, {}, info.lParam};
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText)) {
    tool.own = text::View(info.lpszText);
    tool.text = nullptr;
  }
  return tool;
}

std::u16string Resource(HINSTANCE instance, LPCWSTR id) {
  WCHAR buffer[1024];
  int length = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(id)), buffer, 1024);
  return std::u16string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

std::u16string TextOf(HWND tip, const Tool& tool) {
  if (tool.text == LPSTR_TEXTCALLBACKW) {
    NMTTDISPINFOW info{};
    info.hdr = NMHDR{tip, tool.id, TTN_GETDISPINFOW};
    info.lParam = tool.param;
    info.uFlags = tool.flags;
    SendMessageW(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    if (!info.lpszText) return info.szText;
    if (IS_INTRESOURCE(info.lpszText)) return Resource(info.hinst, info.lpszText);
    return std::u16string(text::View(info.lpszText));
  }
  if (tool.text) return Resource(tool.instance, tool.text);
  return tool.own;
}

std::vector<Tool>::iterator Find(ToolTipState& state, const TTTOOLINFOW& info) {
  return std::find_if(state.tools.begin(), state.tools.end(),
                      [&](const Tool& tool) { return tool.window == info.hwnd && tool.id == info.uId; });
}

LRESULT CALLBACK ToolTipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<ToolTipState>(tip, message);
  if (!state) return DefWindowProcW(tip, message, wParam, lParam);
  auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
  switch (message) {
    case TTM_ADDTOOLW:
      if (!info) return FALSE;
      state->tools.push_back(ToolFrom(*info));
      return TRUE;
    case TTM_DELTOOLW:
      if (info) {
        auto it = Find(*state, *info);
        if (it != state->tools.end()) state->tools.erase(it);
      }
      return 0;
    case TTM_UPDATETIPTEXTW:
      if (info) {
        auto it = Find(*state, *info);
        if (it != state->tools.end()) {
          Tool updated = ToolFrom(*info);
          it->text = updated.text;
          it->own = updated.own;
          it->instance = updated.instance;
        }
      }
      return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(state->tools.size());
    case TTM_ACTIVATE: state->active = wParam != 0; return 0;
    case TTM_SETMAXTIPWIDTH: return std::exchange(state->maxWidth, static_cast<int>(lParam));
    case TTM_GETMAXTIPWIDTH: return state->maxWidth;
    case TTM_SETTIPBKCOLOR: state->background = static_cast<COLORREF>(wParam); return 0;
    case TTM_GETTIPBKCOLOR: return state->background;
    case TTM_SETTIPTEXTCOLOR: state->foreground = static_cast<COLORREF>(wParam); return 0;
    case kToolTipTextMessage: {
      // The text shown when a person hovers over `wParam` (a tool's window or id).
      if (!state->active) return FALSE;
      for (const auto& tool : state->tools) {
        bool matches = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) == reinterpret_cast<HWND>(wParam)
                                                   : tool.window == reinterpret_cast<HWND>(wParam);
        if (!matches) continue;
        *reinterpret_cast<std::u16string*>(lParam) = TextOf(tip, tool);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY: DeleteControlState<ToolTipState>(tip); return 0;
    default: return DefWindowProcW(tip, message, wParam, lParam);
  }
}

const SystemClass kToolTipClass(TOOLTIPS_CLASSW, ToolTipProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
