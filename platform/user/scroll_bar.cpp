// The standard scroll bars of windows. Their state lives in the window's
// record; showing or hiding one changes the client area, which the window
// learns from WM_SIZE.
#include "platform/user/scroll_bar.h"

#include <algorithm>

#include "platform/user/message.h"
#include "platform/user/scrolling.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

bool IsOneBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// Under TableLock(): the window's bar, made with the defaults (range 0 to
// 100) on first use.
ScrollBarState& BarLocked(Window& window, int bar) {
  if (!window.scrollBars) window.scrollBars.emplace();
  return (*window.scrollBars)[static_cast<std::size_t>(bar)];
}

// Under TableLock(): the bar to read, or nullptr (with the error set) for a
// window that never had a scroll bar.
const ScrollBarState* ReadableBarLocked(HWND handle, int bar) {
  if (!IsOneBar(bar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto window = FindWindowLockedOrError(handle);
  if (!window) return nullptr;
  if (!window->scrollBars && !(window->style & (WS_VSCROLL | WS_HSCROLL))) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return nullptr;
  }
  return &BarLocked(*window, bar);
}

// Keeps the page within the range and the position where a page still fits;
// the track position follows, unless the mouse is dragging the thumb.
void Clamp(ScrollBarState& state) {
  state.max = std::max(state.max, state.min);
  auto span = static_cast<long long>(state.max) - state.min + 1;
  state.page = static_cast<UINT>(std::min<long long>(state.page, span));
  long long last = std::max<long long>(state.max - std::max<long long>(static_cast<long long>(state.page) - 1, 0), state.min);
  state.pos = static_cast<int>(std::clamp<long long>(state.pos, state.min, last));
  if (state.held != ScrollBarPart::kThumb) state.trackPos = state.pos;
}

// Sets the style bits of `bars` to `show`; the window gets WM_SIZE when its
// client area changed.
void ShowBars(HWND handle, DWORD bars, bool show) {
  RECT before{}, after{};
  GetClientRect(handle, &before);
  {
    std::lock_guard guard(TableLock());
    auto window = FindWindowLocked(handle);
    if (!window) return;
    DWORD style = show ? window->style | bars : window->style & ~bars;
    if (style == window->style) return;
    window->style = style;
    if (!window->scrollBars) window->scrollBars.emplace();
  }
  GetClientRect(handle, &after);
  if (after.right != before.right || after.bottom != before.bottom)
    SendMessageW(handle, WM_SIZE, 0, MAKELONG(after.right, after.bottom));
}

}  // namespace

void SetTrackPosition(HWND handle, int bar, int position) {
  std::lock_guard guard(TableLock());
  if (auto window = FindWindowLocked(handle)) BarLocked(*window, bar).trackPos = position;
}

void SetHeldPart(HWND handle, int bar, ScrollBarPart part) {
  std::lock_guard guard(TableLock());
  if (auto window = FindWindowLocked(handle)) BarLocked(*window, bar).held = part;
}

void ShowLines(HWND window, int bar, int count, int page, int top, bool keepWhenAllFit) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | (keepWhenAllFit ? SIF_DISABLENOSCROLL : 0u), 0,
                  std::max(count - 1, 0), static_cast<UINT>(std::max(page, 0)), top, 0};
  SetScrollInfo(window, bar, &info, TRUE);
}

std::optional<int> LineScrollTarget(WORD code, int thumb, int top, int count, int page) {
  page = std::max(page, 1);
  int last = std::max(count - page, 0);
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = thumb; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = last; break;
    default: return std::nullopt;
  }
  return std::clamp(top, 0, last);
}

}  // namespace korla::user

using namespace korla::user;

int WINAPI SetScrollInfo(HWND handle, int bar, LPCSCROLLINFO info, BOOL) {
  if (!IsOneBar(bar) || !info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - 4)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int pos = 0;
  std::optional<bool> show;
  {
    std::lock_guard guard(TableLock());
    auto window = FindWindowLockedOrError(handle);
    if (!window) return 0;
    ScrollBarState& state = BarLocked(*window, bar);
    if (info->fMask & SIF_RANGE) {
      state.min = info->nMin;
      state.max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) state.page = info->nPage;
    if (info->fMask & SIF_POS) state.pos = info->nPos;
    Clamp(state);
    pos = state.pos;
    // A new range or page shows the bar when it is of use; otherwise the bar
    // goes, or stays disabled with SIF_DISABLENOSCROLL.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
      bool keep = info->fMask & SIF_DISABLENOSCROLL;
      if (state.Needed())
        state.disabled = ESB_ENABLE_BOTH;
      else if (keep)
        state.disabled = ESB_DISABLE_BOTH;
      show = state.Needed() || keep;
    }
  }
  if (show) ShowBars(handle, StyleBit(bar), *show);
  return pos;
}

BOOL WINAPI GetScrollInfo(HWND handle, int bar, LPSCROLLINFO info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(TableLock());
  const ScrollBarState* state = ReadableBarLocked(handle, bar);
  if (!state) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = state->min;
    info->nMax = state->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = state->page;
  if (info->fMask & SIF_POS) info->nPos = state->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = state->trackPos;
  return TRUE;
}

int WINAPI SetScrollPos(HWND handle, int bar, int position, BOOL redraw) {
  if (!IsOneBar(bar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int previous = 0;
  {
    std::lock_guard guard(TableLock());
    auto window = FindWindowLockedOrError(handle);
    if (!window) return 0;
    previous = BarLocked(*window, bar).pos;
  }
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
  SetScrollInfo(handle, bar, &info, redraw);
  return previous;
}

int WINAPI GetScrollPos(HWND handle, int bar) {
  std::lock_guard guard(TableLock());
  const ScrollBarState* state = ReadableBarLocked(handle, bar);
  return state ? state->pos : 0;
}

BOOL WINAPI SetScrollRange(HWND handle, int bar, int minimum, int maximum, BOOL redraw) {
  if (!IsOneBar(bar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!WindowOrError(handle)) return FALSE;
  SCROLLINFO info{sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
  SetScrollInfo(handle, bar, &info, redraw);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND handle, int bar, LPINT minimum, LPINT maximum) {
  if (!minimum || !maximum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(TableLock());
  const ScrollBarState* state = ReadableBarLocked(handle, bar);
  *minimum = state ? state->min : 0;
  *maximum = state ? state->max : 0;
  return state != nullptr;
}

BOOL WINAPI ShowScrollBar(HWND handle, int bar, BOOL show) {
  DWORD bits = bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : IsOneBar(bar) ? StyleBit(bar) : 0;
  if (!bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!WindowOrError(handle)) return FALSE;
  ShowBars(handle, bits, show != FALSE);
  return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND handle, UINT bar, UINT arrows) {
  if (bar != SB_BOTH && !IsOneBar(static_cast<int>(bar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(TableLock());
  auto window = FindWindowLockedOrError(handle);
  if (!window) return FALSE;
  bool changed = false;
  for (int one : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != one) continue;
    ScrollBarState& state = BarLocked(*window, one);
    changed |= state.disabled != (arrows & ESB_DISABLE_BOTH);
    state.disabled = arrows & ESB_DISABLE_BOTH;
  }
  return changed;
}
