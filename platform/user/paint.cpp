#include "platform/user/paint.h"

#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"
#include "platform/user/message.h"
#include "platform/user/picture.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// A DC over a scratch surface of the window's client size: what a window
// draws outside a picture goes nowhere, but measures and selects as usual.
// A mirrored window's DC has the right-to-left layout.
HDC ScratchDC(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  auto surface = gdi::Surface::Make(std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1), 32, true);
  HDC dc = surface ? gdi::CreateSurfaceDC(surface) : nullptr;
  if (dc && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) SetLayout(dc, LAYOUT_RTL);
  return dc;
}

void MarkForPaint(HWND handle, bool erase, bool children) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  if (!window) return;
  window->needsPaint = true;
  window->needsErase |= erase;
  if (auto queue = QueueOfLocked(window->threadId, false)) queue->changed.notify_all();
  if (!children) return;
  std::vector<HWND> pending(window->children.begin(), window->children.end());
  while (!pending.empty()) {
    auto child = FindWindowLocked(pending.back());
    pending.pop_back();
    if (!child) continue;
    child->needsPaint = true;
    child->needsErase |= erase;
    pending.insert(pending.end(), child->children.begin(), child->children.end());
  }
}

}  // namespace

bool TakePaintMessageLocked(DWORD threadId, HWND filter, MSG* out) {
  for (auto& window : WindowsOfThreadLocked(threadId)) {
    if (!window->needsPaint || (filter && filter != window->handle)) continue;
    *out = MSG{window->handle, WM_PAINT, 0, 0, MessageTime(), {}, 0};
    return true;
  }
  return false;
}

}  // namespace korla::user

using namespace korla::user;

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (!paint || !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  bool erase = false;
  {
    std::lock_guard guard(TableLock());
    auto found = FindWindowLocked(window);
    erase = found->needsErase;
    found->needsPaint = found->needsErase = false;
  }
  HDC dc = PictureDC(window);
  if (!dc) dc = ScratchDC(window);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  GetClientRect(window, &paint->rcPaint);
  paint->fErase = erase && !SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc && paint->hdc != PictureDC(window)) DeleteDC(paint->hdc);
  return TRUE;
}

HDC WINAPI GetDC(HWND window) {
  if (HDC dc = PictureDC(window)) return dc;
  if (window && !IsWindow(window)) return nullptr;
  if (!window) return CreateCompatibleDC(nullptr);
  return ScratchDC(window);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
  if (!dc || dc == PictureDC(window)) return 1;
  return DeleteDC(dc) ? 1 : 0;
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (window && !IsWindow(window)) return FALSE;
  if (window) MarkForPaint(window, erase, false);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  std::lock_guard guard(TableLock());
  auto found = FindWindowLocked(window);
  if (!found) return FALSE;
  found->needsPaint = found->needsErase = false;
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
  bool due;
  {
    std::lock_guard guard(TableLock());
    auto found = FindWindowLocked(window);
    if (!found) return FALSE;
    due = found->needsPaint;
  }
  if (due) SendMessageW(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  if (!IsWindow(window)) return FALSE;
  if (flags & RDW_INVALIDATE) MarkForPaint(window, flags & RDW_ERASE, flags & RDW_ALLCHILDREN);
  if (flags & RDW_UPDATENOW) UpdateWindow(window);
  return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) {
  if (!dc || !rect) return FALSE;
  // A dotted frame that a second call takes away again: every other pixel inverted.
  auto invert = [dc](int x, int y) { SetPixel(dc, x, y, GetPixel(dc, x, y) ^ 0xFFFFFF); };
  for (LONG x = rect->left; x < rect->right; x += 2) {
    invert(x, rect->top);
    invert(x, rect->bottom - 1);
  }
  for (LONG y = rect->top + 2; y < rect->bottom - 1; y += 2) {
    invert(rect->left, y);
    invert(rect->right - 1, y);
  }
  return TRUE;
}

BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  auto ring = [&](int topLeft, int bottomRight) {
    HBRUSH tl = GetSysColorBrush(topLeft), br = GetSysColorBrush(bottomRight);
    RECT side;
    if (flags & BF_TOP) FillRect(dc, &(side = RECT{r.left, r.top, r.right, r.top + 1}), tl);
    if (flags & BF_LEFT) FillRect(dc, &(side = RECT{r.left, r.top, r.left + 1, r.bottom}), tl);
    if (flags & BF_BOTTOM) FillRect(dc, &(side = RECT{r.left, r.bottom - 1, r.right, r.bottom}), br);
    if (flags & BF_RIGHT) FillRect(dc, &(side = RECT{r.right - 1, r.top, r.right, r.bottom}), br);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  if (edge & BDR_RAISEDOUTER) ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  if (edge & BDR_SUNKENOUTER) ring(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  if (edge & BDR_RAISEDINNER) ring(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
  if (edge & BDR_SUNKENINNER) ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  if (flags & BF_MIDDLE) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}
