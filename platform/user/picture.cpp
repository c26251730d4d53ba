/*
 * Draws a window and its visible descendants into one 32-bit surface and encodes it as PNG.
 * RenderPicture sizes the surface to the window rectangle and calls PaintTree, which for each
 * visible window first draws the frame, caption and scroll bars through one PartDC, then sends
 * WM_ERASEBKGND and WM_PAINT with a second PartDC over the client area, then recurses into the
 * children bottom-first, clipped to that client area. Each PartDC copies the picture beneath it
 * into its own surface when made and copies its pixels back when destroyed, so the order in which
 * the scoped parts end decides what lies on top. While a window paints, the thread-local
 * `painting` names it and its DC, and PictureDC hands that DC out.
 */
#include "platform/user/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/png.h"
#include "platform/gdi/surface.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/queue.h"
#include "platform/user/scrolling.h"
#include "platform/user/system_menu.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// The window this thread is painting for a picture and the DC it must draw into; empty outside a
// picture.
struct Painting {
  HWND window = nullptr;
  HDC dc = nullptr;
};
// Per thread, so pictures taken on different threads never see each other's DC.
thread_local Painting painting;

// The longest side pictured: the PNG of a larger window may be longer than
// the channel carries, and drawing it takes long.
constexpr LONG kMaxPictureSide = 4096;

// Reversed so that PaintTree draws the first-listed sibling last, leaving it on top of the others.
std::vector<HWND> ChildrenBottomFirst(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  std::reverse(children.begin(), children.end());
  return children;
}

// The bar takes the active caption colour only when `window` is this thread's active window; the
// title, at most 255 characters, is drawn bold, 3 pixels in from each end and vertically centred,
// with ampersands shown as they are.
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
  if (auto box = CloseBoxRect(window)) DrawCloseBox(dc, *box, CloseEnabled(window));
}

// The frame, borders, caption and scroll bars of a window, into a DC of the window's size.
void DrawNonClient(HDC dc, HWND window, LONG width, LONG height) {
  auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  RECT r{0, 0, width, height};
  // A thick or dialog frame is a raised edge, which BF_ADJUST also cuts from `r`, then 2 more
  // pixels for a thick frame or 1 for a dialog frame.
  if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    InflateBy(r, (style & WS_THICKFRAME) ? -2 : -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateBy(r, -1);
  }
  // WS_CAPTION has two bits and both must be set; the bar is 18 pixels tall and the rest starts 19
  // pixels down, leaving a 1-pixel line under it.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    DrawCaption(dc, window, RECT{r.left, r.top, r.right, r.top + 18});
    r.top += 19;
  }
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  DrawScrollBars(dc, window);
}

// Right and bottom are held at no less than left and top, so rectangles that do not meet give an
// empty rectangle and Copy copies no row.
RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// A part of a window (its whole rectangle or its client area, in picture
// coordinates) draws into a DC of its own over a surface of the part's size,
// which starts as the picture beneath it; the part's pixels within `clip` go
// back into the picture. A mirrored window's DC has the right-to-left layout,
// as its DCs on the screen have.
class PartDC {
 public:
  // The surface is at least 1 by 1 so that a part of zero width or height still gets a DC; it is
  // filled from the picture before the DC is made.
  PartDC(gdi::Surface& picture, const RECT& part, const RECT& clip, bool mirrored)
      : picture_(picture), part_(part), clip_(Intersection(part, clip)) {
    surface_ = gdi::Surface::Make(std::max<LONG>(part.right - part.left, 1), std::max<LONG>(part.bottom - part.top, 1), 32, true);
    if (!surface_) return;
    Copy(false);
    dc_ = gdi::CreateSurfaceDC(surface_);
    if (dc_ && mirrored) SetLayout(dc_, LAYOUT_RTL);
  }
  // The DC goes before the pixels are copied back; a part whose surface or DC could not be made
  // leaves the picture untouched.
  ~PartDC() {
    if (!dc_) return;
    DeleteDC(dc_);
    Copy(true);
  }
  PartDC(const PartDC&) = delete;
  PartDC& operator=(const PartDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  // `clip_` lies inside the part, so both row offsets stay in range. For a part {10,20,50,40}
  // clipped to {0,0,30,100}, `clip_` is {10,20,30,40}: picture row 20 is the part's row 0, and 80
  // bytes are copied from its column 0.
  void Copy(bool back) {
    auto bytes = static_cast<std::size_t>(clip_.right - clip_.left) * 4;
    for (LONG y = clip_.top; y < clip_.bottom; ++y) {
      BYTE* inPicture = picture_.Row(y) + static_cast<std::size_t>(clip_.left) * 4;
      BYTE* inPart = surface_->Row(y - part_.top) + static_cast<std::size_t>(clip_.left - part_.left) * 4;
      if (back) std::memcpy(inPicture, inPart, bytes);
      else std::memcpy(inPart, inPicture, bytes);
    }
  }

  gdi::Surface& picture_;
  RECT part_;
  RECT clip_;
  std::shared_ptr<gdi::Surface> surface_;
  HDC dc_ = nullptr;
};

// Draws a window whose window rectangle starts at `at` in the picture, within `clip`.
void PaintTree(gdi::Surface& picture, HWND window, POINT at, const RECT& clip) {
  // Only the window's own bit is checked: an invisible parent has already ended its whole subtree.
  auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  if (!(style & WS_VISIBLE)) return;
  bool mirrored = GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL;
  RECT rect{};
  GetWindowRect(window, &rect);
  RECT client = ClientScreenRect(window);
  LONG dx = at.x - rect.left, dy = at.y - rect.top;  // from the screen into the picture
  RECT whole{at.x, at.y, at.x + rect.right - rect.left, at.y + rect.bottom - rect.top};
  RECT area{client.left + dx, client.top + dy, client.right + dx, client.bottom + dy};
  {
    // Scoped so the frame is back in the picture before the client part copies the picture, which
    // the client painting then starts from.
    PartDC part(picture, whole, clip, mirrored);
    if (part.dc()) DrawNonClient(part.dc(), window, whole.right - whole.left, whole.bottom - whole.top);
  }
  {
    PartDC part(picture, area, clip, mirrored);
    if (part.dc()) {
      // The outer state is put back afterwards so a picture taken while another is being painted
      // leaves the outer one as it was.
      Painting outer = painting;
      painting = Painting{window, part.dc()};
      // While these two messages are handled, PictureDC(window) gives this part's DC.
      SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(part.dc()), 0);
      SendMessageW(window, WM_PAINT, 0, 0);
      painting = outer;
    }
  }
  // Children show only where they fall inside the parent's client area and within what the parent
  // itself could show.
  RECT inside = Intersection(area, clip);
  for (HWND child : ChildrenBottomFirst(window)) {
    RECT childRect{};
    GetWindowRect(child, &childRect);
    // The same offset that moved this window from the screen into the picture moves each child.
    PaintTree(picture, child, POINT{childRect.left + dx, childRect.top + dy}, inside);
  }
}

}  // namespace

void InflateBy(RECT& rect, int amount) {
  rect.left -= amount;
  rect.top -= amount;
  rect.right += amount;
  rect.bottom += amount;
}

// Only the window being painted gets a DC; any other window, or any window outside a picture, gets
// nullptr.
HDC PictureDC(HWND window) { return painting.window == window ? painting.dc : nullptr; }

// `picture` is reset first, so a failure leaves it empty.
bool RenderPicture(HWND window, automation::Picture& picture) {
  picture = {};
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  // A window of no width or height counts as done: true with the no-size outcome and no PNG.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    picture.outcome = automation::PictureOutcome::kNoSize;
    return true;
  }
  if (rect.right - rect.left > kMaxPictureSide || rect.bottom - rect.top > kMaxPictureSide) return false;
  auto surface = gdi::Surface::Make(rect.right - rect.left, rect.bottom - rect.top, 32, true);
  if (!surface) return false;
  // The root window starts at the picture's corner, with the whole surface as its clip.
  PaintTree(*surface, window, POINT{0, 0}, RECT{0, 0, surface->width(), surface->height()});
  picture.png = gdi::EncodePng(*surface);
  // The outcome is set to taken only when encoding gave bytes; an empty PNG makes the call false.
  if (!picture.png.empty()) picture.outcome = automation::PictureOutcome::kTaken;
  return !picture.png.empty();
}

}  // namespace korla::user
