// The "Static" class: text, frames and pictures, with STN_CLICKED when asked.
#include "platform/gdi/icons.h"
#include "platform/resources/resources.h"
#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"
#include "platform/user/text_direction.h"

namespace korla::user {
namespace {

struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;  // IMAGE_BITMAP or IMAGE_ICON (cursors are icons)
  bool ownsImage = false;         // a bitmap the control loaded from its template
};

DWORD Style(HWND control) { return static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)); }

// The control takes the picture's size (its borders kept), keeping its place.
void FitToImage(HWND control, SIZE size) {
  RECT window{}, client{};
  GetWindowRect(control, &window);
  GetClientRect(control, &client);
  SetWindowPos(control, nullptr, 0, 0, size.cx + (window.right - window.left) - client.right,
               size.cy + (window.bottom - window.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A picture fits the control's type: bitmaps in SS_BITMAP, icons and cursors
// in SS_ICON; another gives 0 and changes nothing. The control takes the
// picture's size unless it centres the picture or fits it to itself.
LRESULT SetImage(HWND control, StaticState& state, UINT type, HANDLE image) {
  const DWORD style = Style(control), kind = style & SS_TYPEMASK;
  const bool icon = type == IMAGE_ICON || type == IMAGE_CURSOR;
  if (!(kind == SS_BITMAP && type == IMAGE_BITMAP) && !(kind == SS_ICON && icon)) return 0;
  HANDLE old = std::exchange(state.image, image);
  state.imageType = icon ? IMAGE_ICON : IMAGE_BITMAP;
  state.ownsImage = false;  // the caller has the old picture now
  if (image && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) FitToImage(control, ImageSize(image, state.imageType));
  InvalidateRect(control, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

// The picture a template names by its text: a resource of the dialog's module.
void LoadTemplateImage(HWND control, StaticState& state, const CREATESTRUCTW& create) {
  const DWORD kind = create.style & SS_TYPEMASK;
  LPCWSTR name = create.lpszName;
  if ((kind != SS_ICON && kind != SS_BITMAP) || !name || (!IS_INTRESOURCE(name) && !name[0])) return;
  if (kind == SS_BITMAP) {
    SetImage(control, state, IMAGE_BITMAP, LoadBitmapW(create.hInstance, name));
    state.ownsImage = state.image != nullptr;
    return;
  }
  // Icons are shared: at the system's icon size, or at the resource's own with SS_REALSIZEIMAGE.
  HANDLE icon = (create.style & SS_REALSIZEIMAGE) ? LoadImageW(create.hInstance, name, IMAGE_ICON, 0, 0, LR_SHARED)
                                                  : LoadIconW(create.hInstance, name);
  SetImage(control, state, IMAGE_ICON, icon);
}

// SS_BITMAP and SS_ICON: the picture at the top left corner, centred
// (SS_CENTERIMAGE: a bitmap's remaining area takes its top left pixel's
// colour) or stretched over the control (SS_REALSIZECONTROL).
void PaintPicture(HDC dc, const RECT& r, DWORD style, const StaticState& state, HBRUSH background) {
  const SIZE size = state.image ? ImageSize(state.image, state.imageType) : SIZE{0, 0};
  const bool centre = style & SS_CENTERIMAGE, stretch = (style & SS_REALSIZECONTROL) && !centre;
  const LONG left = centre ? (r.right - size.cx) / 2 : 0, top = centre ? (r.bottom - size.cy) / 2 : 0;
  const LONG width = stretch ? r.right : size.cx, height = stretch ? r.bottom : size.cy;
  if (state.imageType != IMAGE_BITMAP || size.cx == 0) {
    if (background) FillRect(dc, &r, background);
    if (size.cx) DrawIconEx(dc, left, top, static_cast<HICON>(state.image), width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, state.image);
  if (centre) {
    HBRUSH corner = CreateSolidBrush(GetPixel(memory, 0, 0));
    FillRect(dc, &r, corner);
    DeleteObject(corner);
  } else if (background) {
    FillRect(dc, &r, background);
  }
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, left, top, width, height, memory, 0, 0, size.cx, size.cy, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

void Paint(HWND control, const StaticState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  RECT r{};
  GetClientRect(control, &r);
  DWORD style = Style(control);
  DWORD type = style & SS_TYPEMASK;
  HBRUSH background = ParentColors(control, dc, WM_CTLCOLORSTATIC);
  if (type == SS_OWNERDRAW) {
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
    DRAWITEMSTRUCT item{ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(control)), 0, ODA_DRAWENTIRE,
                        IsWindowEnabled(control) ? 0u : ODS_DISABLED, control, dc, r, 0};
    SendMessageW(GetParent(control), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    SelectObject(dc, oldFont);
  } else if (type == SS_BITMAP || type == SS_ICON) {
    PaintPicture(dc, r, style, state, background);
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
    TextDirection direction = TextDirectionOf(control);
    UINT format = DT_WORDBREAK | (type == SS_CENTER ? DT_CENTER : type == SS_RIGHT || direction.right ? DT_RIGHT : DT_LEFT) |
                  ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0) | (direction.rtlReading ? DT_RTLREADING : 0);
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
    case WM_CREATE:
      LoadTemplateImage(control, *state, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Only a static that reports clicks takes the mouse; the others let it
      // through to what lies beneath.
      if (!(GetWindowLongW(control, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(control, message, wParam, lParam);
    case STM_SETIMAGE:
      return SetImage(control, *state, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    case STM_SETICON:
      return SetImage(control, *state, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETIMAGE: {
      const UINT type = wParam == IMAGE_CURSOR ? IMAGE_ICON : static_cast<UINT>(wParam);
      return type == state->imageType ? reinterpret_cast<LRESULT>(state->image) : 0;
    }
    case STM_GETICON:
      return state->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->image) : 0;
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
      if (state->ownsImage) DeleteObject(state->image);
      DeleteControlState<StaticState>(control);
      return 0;
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

const SystemClass kStaticClass(u"Static", StaticProc, kControlExtra, 0, CS_DBLCLKS);

}  // namespace
}  // namespace korla::user
