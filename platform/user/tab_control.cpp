// The tab control ("SysTabControl32"): a row of tabs over a body, one of them
// chosen; a click on another tab asks the parent (TCN_SELCHANGING) and tells
// it (TCN_SELCHANGE).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/common_controls.h"
#include "platform/user/control_state.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

constexpr LONG kTabHeight = 20;

struct Tab {
  std::u16string text;
  LPARAM param = 0;
};

struct TabState {
  std::vector<Tab> tabs;
  int selected = -1;
  HFONT font = nullptr;
};

std::vector<RECT> TabRects(HWND control, const TabState& state) {
  std::vector<RECT> rects;
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  LONG x = 2;
  for (const auto& tab : state.tabs) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &extent);
    rects.push_back(RECT{x, 2, x + extent.cx + 12, kTabHeight});
    x += extent.cx + 12;
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return rects;
}

LRESULT Notify(HWND control, UINT code) {
  NMHDR header{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), code};
  return SendMessageW(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void Click(HWND control, TabState& state, POINT at) {
  auto rects = TabRects(control, state);
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    const RECT& r = rects[static_cast<std::size_t>(i)];
    if (at.x < r.left || at.x >= r.right || at.y < 0 || at.y >= r.bottom || i == state.selected) continue;
    if (Notify(control, TCN_SELCHANGING)) return;
    state.selected = i;
    Notify(control, TCN_SELCHANGE);
    return;
  }
}

void Paint(HWND control, const TabState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  RECT client{};
  GetClientRect(control, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  RECT body{client.left, kTabHeight, client.right, client.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  auto rects = TabRects(control, state);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    bool chosen = static_cast<int>(i) == state.selected;
    if (chosen) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    DrawTextW(dc, state.tabs[i].text.c_str(), static_cast<int>(state.tabs[i].text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old);
  EndPaint(control, &paint);
}

LRESULT CALLBACK TabProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<TabState>(control, message);
  if (!state) return DefWindowProcW(control, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  switch (message) {
    case TCM_INSERTITEMW: {
      auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item) return -1;
      auto index = std::min<std::size_t>(wParam, state->tabs.size());
      Tab tab{(item->mask & TCIF_TEXT) ? std::u16string(text::View(item->pszText)) : u"",
              (item->mask & TCIF_PARAM) ? item->lParam : 0};
      state->tabs.insert(state->tabs.begin() + static_cast<std::ptrdiff_t>(index), std::move(tab));
      if (state->selected < 0) state->selected = 0;
      else if (static_cast<int>(index) <= state->selected) ++state->selected;
      return static_cast<LRESULT>(index);
    }
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(state->tabs.size());
    case TCM_DELETEALLITEMS:
      state->tabs.clear();
      state->selected = -1;
      return TRUE;
    case TCM_GETCURSEL:
      return state->selected;
    case TCM_SETCURSEL: {
      if (wParam >= state->tabs.size()) return -1;
      return std::exchange(state->selected, static_cast<int>(wParam));
    }
    case TCM_GETITEMW:
    case TCM_SETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!item || wParam >= state->tabs.size()) return FALSE;
      Tab& tab = state->tabs[wParam];
      if (message == TCM_SETITEMW) {
        if (item->mask & TCIF_TEXT) tab.text = text::View(item->pszText);
        if (item->mask & TCIF_PARAM) tab.param = item->lParam;
        return TRUE;
      }
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        auto count = std::min<std::size_t>(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        std::copy_n(tab.text.begin(), count, item->pszText);
        item->pszText[count] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = tab.param;
      return TRUE;
    }
    case TCM_GETITEMRECT: {
      auto rects = TabRects(control, *state);
      if (wParam >= rects.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = rects[wParam];
      return TRUE;
    }
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      int sign = wParam ? -1 : 1;  // TRUE: from a display rectangle to the window's
      rect->left += sign * 4;
      rect->top += sign * (kTabHeight + 4);
      rect->right -= sign * 4;
      rect->bottom -= sign * 4;
      return 0;
    }
    case WM_LBUTTONDOWN:
      Click(control, *state, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    case WM_PAINT:
      Paint(control, *state);
      return 0;
    case WM_NCDESTROY:
      DeleteControlState<TabState>(control);
      return 0;
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

const SystemClass kTabClass(WC_TABCONTROLW, TabProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
