#include "platform/user/picture.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/png.h"
#include "platform/gdi/surface.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

struct Painting {
  HWND window = nullptr;
  HDC dc = nullptr;
};
thread_local Painting painting;

std::vector<HWND> ChildrenBottomFirst(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  std::reverse(children.begin(), children.end());
  return children;
}

void DrawCaption(HDC dc, HWND window, const RECT& bar) {
  FillRect(dc, &bar, GetSysColorBrush(GetActiveWindow() == window ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  HFONT font = CreateFontW(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u"MS Shell Dlg");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  WCHAR title[256];
  int length = GetWindowTextW(window, title, 256);
  RECT text{bar.left + 3, bar.top, bar.right - 3, bar.bottom};
  DrawTextW(dc, title, length, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

// The frame, borders and caption of a window whose window rectangle starts
// at the viewport origin.
void DrawNonClient(HDC dc, HWND window, LONG width, LONG height) {
  auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  RECT r{0, 0, width, height};
  if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    InflateBy(r, (style & WS_THICKFRAME) ? -2 : -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateBy(r, -1);
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    DrawCaption(dc, window, RECT{r.left, r.top, r.right, r.top + 18});
    r.top += 19;
  }
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

// Gives the DC the attributes BeginPaint's DC starts with, so that no window
// paints with colours or objects its parent or its caption left selected.
void ResetAttributes(HDC dc) {
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, OPAQUE);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
}

// Draws a window whose window rectangle starts at `at` in the picture.
void PaintTree(HDC dc, HWND window, POINT at) {
  auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  if (!(style & WS_VISIBLE)) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  RECT insets = ClientInsets(style, static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  RECT client{};
  GetClientRect(window, &client);
  int saved = SaveDC(dc);
  SetViewportOrgEx(dc, at.x, at.y, nullptr);
  IntersectClipRect(dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
  DrawNonClient(dc, window, rect.right - rect.left, rect.bottom - rect.top);
  POINT origin{at.x + insets.left, at.y + insets.top};
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  IntersectClipRect(dc, 0, 0, client.right, client.bottom);
  ResetAttributes(dc);
  Painting outer = painting;
  painting = Painting{window, dc};
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageW(window, WM_PAINT, 0, 0);
  painting = outer;
  for (HWND child : ChildrenBottomFirst(window)) {
    RECT childRect{};
    GetWindowRect(child, &childRect);
    POINT childAt{childRect.left, childRect.top};
    ScreenToClient(window, &childAt);
    PaintTree(dc, child, POINT{origin.x + childAt.x, origin.y + childAt.y});
  }
  RestoreDC(dc, saved);
}

}  // namespace

void InflateBy(RECT& rect, int amount) {
  rect.left -= amount;
  rect.top -= amount;
  rect.right += amount;
  rect.bottom += amount;
}

HDC PictureDC(HWND window) { return painting.window == window ? painting.dc : nullptr; }

bool RenderPicture(HWND window, const std::filesystem::path& path) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  auto surface = gdi::Surface::Make(std::max<LONG>(rect.right - rect.left, 1), std::max<LONG>(rect.bottom - rect.top, 1), 32, true);
  if (!surface) return false;
  HDC dc = gdi::CreateSurfaceDC(surface);
  PaintTree(dc, window, POINT{0, 0});
  DeleteDC(dc);
  return gdi::WritePng(*surface, path);
}

}  // namespace korla::user
