// The header control ("SysHeader32"): titles side by side, each as wide as
// its item says; a click on a title sends HDN_ITEMCLICKW to the parent.
#include "platform/user/header.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

struct HeaderItem {
  std::u16string text;
  int width = 0;
  int format = 0;
  LPARAM param = 0;
};

struct HeaderState {
  std::vector<HeaderItem> items;
  HFONT font = nullptr;
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items.size()); }
};

RECT ItemRect(HWND header, const HeaderState& state, int index) {
  RECT client{};
  GetClientRect(header, &client);
  LONG left = 0;
  for (int i = 0; i < index; ++i) left += state.items[static_cast<std::size_t>(i)].width;
  return RECT{left, 0, left + state.items[static_cast<std::size_t>(index)].width, client.bottom};
}

void Store(HeaderItem& item, const HDITEMW& given) {
  if (given.mask & HDI_TEXT) item.text = given.pszText ? text::View(given.pszText) : u"";
  if (given.mask & HDI_WIDTH) item.width = std::max(given.cxy, 0);
  if (given.mask & HDI_FORMAT) item.format = given.fmt;
  if (given.mask & HDI_LPARAM) item.param = given.lParam;
}

void Paint(HWND header, const HeaderState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(header, &paint);
  RECT client{};
  GetClientRect(header, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
    RECT r = ItemRect(header, state, i);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    r.left += 4;
    const auto& text = state.items[static_cast<std::size_t>(i)].text;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(header, &paint);
}

void Click(HWND header, const HeaderState& state, POINT at) {
  for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
    RECT r = ItemRect(header, state, i);
    if (at.x < r.left || at.x >= r.right) continue;
    NMHEADERW notify{{header, static_cast<UINT_PTR>(GetDlgCtrlID(header)), HDN_ITEMCLICKW}, i, 0, nullptr};
    SendMessageW(GetParent(header), WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
    return;
  }
}

LRESULT CALLBACK HeaderProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ControlState<HeaderState>(header, message);
  if (!state) return DefWindowProcW(header, message, wParam, lParam);
  if (auto answer = CommonControlMessage(state->font, message, wParam)) return *answer;
  auto index = static_cast<int>(static_cast<INT>(wParam));
  auto* given = reinterpret_cast<HDITEMW*>(lParam);
  switch (message) {
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(state->items.size());
    case HDM_INSERTITEMW: {
      if (!given || index < 0) return -1;
      index = std::min(index, static_cast<int>(state->items.size()));
      HeaderItem item;
      Store(item, *given);
      state->items.insert(state->items.begin() + index, std::move(item));
      InvalidateRect(header, nullptr, TRUE);
      return index;
    }
    case HDM_SETITEMW:
      if (!given || !state->Valid(index)) return FALSE;
      Store(state->items[static_cast<std::size_t>(index)], *given);
      InvalidateRect(header, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEMW: {
      if (!given || !state->Valid(index)) return FALSE;
      const HeaderItem& item = state->items[static_cast<std::size_t>(index)];
      if ((given->mask & HDI_TEXT) && given->pszText && given->cchTextMax > 0) {
        int length = std::min(static_cast<int>(item.text.size()), given->cchTextMax - 1);
        std::copy_n(item.text.begin(), length, given->pszText);
        given->pszText[length] = u'\0';
      }
      if (given->mask & HDI_WIDTH) given->cxy = item.width;
      if (given->mask & HDI_FORMAT) given->fmt = item.format;
      if (given->mask & HDI_LPARAM) given->lParam = item.param;
      return TRUE;
    }
    case HDM_DELETEITEM:
      if (!state->Valid(index)) return FALSE;
      state->items.erase(state->items.begin() + index);
      InvalidateRect(header, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEMRECT:
      if (!lParam || !state->Valid(index)) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(header, *state, index);
      return TRUE;
    case WM_LBUTTONDOWN:
      if (GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS)
        Click(header, *state, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_PAINT: Paint(header, *state); return 0;
    case WM_NCDESTROY: DeleteControlState<HeaderState>(header); return 0;
    default: return DefWindowProcW(header, message, wParam, lParam);
  }
}

const SystemClass kHeaderClass(WC_HEADERW, HeaderProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
