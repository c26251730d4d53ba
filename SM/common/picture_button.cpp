/*
 * An owner-drawn button that picks one of its bitmaps from its mouse and focus state. Mouse
 * messages set the hover, pressed and clicked flags and ask for a repaint. DrawItem then clears
 * flags according to the request's focus and disabled bits, lets ChosenPicture choose an id,
 * reloads that bitmap from the current resource module and draws it with its top-left colour
 * see-through. Nothing is drawn until SetBitmaps has been called.
 */
#include "SM/common/picture_button.h"

namespace korla::sm {

IMPLEMENT_DYNAMIC(CPictureButton, CButton)

BEGIN_MESSAGE_MAP(CPictureButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEHOVER()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPictureButton::~CPictureButton() { picture_.DeleteObject(); }

void CPictureButton::SetBitmaps(UINT normal, UINT pressed, UINT hover) {
  source_ = Source::kBitmaps;
  normalId_ = normal;
  pressedId_ = pressed;
  hoverId_ = hover;
  // The clicked and disabled looks reuse the normal bitmap.
  clickedId_ = normal;
  disabledId_ = normal;
  picture_.DeleteObject();
  // When the normal bitmap doesn't load, the button keeps its size even though the ids are already
  // set.
  if (!picture_.LoadBitmap(normal)) return;
  BITMAP info{};
  picture_.GetBitmap(&info);
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE);
}

void CPictureButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // The owner-drawn style makes the system send drawing requests, which reach DrawItem.
  SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | BS_OWNERDRAW);
}

// Rule order matters. After a release over the button, clicked and hover are set and pressed is
// not, so the second rule fails and the hover bitmap shows. Once the mouse leaves, the clicked id,
// which is the normal one, shows.
UINT CPictureButton::ChosenPicture() const {
  if (clicked_ && pressed_) return pressedId_;
  if (clicked_ && !hover_) return clickedId_;
  if (hover_ && !pressed_) return hoverId_;
  if (disabled_) return disabledId_;
  return normalId_;
}

void CPictureButton::DrawItem(LPDRAWITEMSTRUCT item) {
  const int width = item->rcItem.right - item->rcItem.left;
  const int height = item->rcItem.bottom - item->rcItem.top;
  const int saved = SaveDC(item->hDC);
  // Without focus the press and the click are forgotten, so a press whose focus went elsewhere
  // draws normally.
  if (!(item->itemState & ODS_FOCUS)) clicked_ = pressed_ = FALSE;
  if (item->itemState & ODS_DISABLED) {
    disabled_ = TRUE;
    clicked_ = pressed_ = hover_ = FALSE;
  } else {
    disabled_ = FALSE;
  }
  if (source_ == Source::kBitmaps) {
    picture_.DeleteObject();
    if (picture_.LoadBitmap(ChosenPicture())) DrawTransparentBitmap(item->hDC, picture_, 0, 0, width, height);
  }
  RestoreDC(item->hDC, saved);
}

void CPictureButton::DrawTransparentBitmap(HDC target, HBITMAP picture, int x, int y, int width, int height) {
  HDC background = CreateCompatibleDC(target);
  HDC mask = CreateCompatibleDC(target);
  HDC source = CreateCompatibleDC(target);
  HBITMAP backgroundBits = CreateCompatibleBitmap(target, width, height);
  HBITMAP maskBits = CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ oldBackground = SelectObject(background, backgroundBits);
  HGDIOBJ oldMask = SelectObject(mask, maskBits);
  HGDIOBJ oldSource = SelectObject(source, picture);

  BitBlt(background, 0, 0, width, height, target, x, y, SRCCOPY);
  // Colour to monochrome: pixels of the background colour become white.
  SetBkColor(source, GetPixel(source, 0, 0));
  BitBlt(mask, 0, 0, width, height, source, 0, 0, SRCCOPY);
  // Monochrome to colour: white bits take the background colour, black the
  // text colour, so the mask must meet white and black here.
  SetBkColor(background, RGB(255, 255, 255));
  SetTextColor(background, RGB(0, 0, 0));
  // The mask is white where the picture has the key colour. After XOR with the picture, AND with
  // the mask and XOR again, key pixels end as target, and all others end as 0 XOR picture, which
  // is the picture.
  BitBlt(background, 0, 0, width, height, source, 0, 0, SRCINVERT);
  BitBlt(background, 0, 0, width, height, mask, 0, 0, SRCAND);
  BitBlt(background, 0, 0, width, height, source, 0, 0, SRCINVERT);
  BitBlt(target, x, y, width, height, background, 0, 0, SRCCOPY);

  // The old objects go back before deletion, since GDI won't delete a bitmap that is still
  // selected into a DC.
  SelectObject(source, oldSource);
  SelectObject(mask, oldMask);
  SelectObject(background, oldBackground);
  DeleteObject(maskBits);
  DeleteObject(backgroundBits);
  DeleteDC(source);
  DeleteDC(mask);
  DeleteDC(background);
}

void CPictureButton::OnLButtonDown(UINT, CPoint) {
  pressed_ = clicked_ = TRUE;
  Default();
}

void CPictureButton::OnLButtonUp(UINT, CPoint) {
  pressed_ = FALSE;
  // Clicked stays set after the release until a drawing request without focus, or with the
  // disabled bit, clears it.
  clicked_ = TRUE;
  Default();
}

void CPictureButton::OnMouseMove(UINT, CPoint) {
  if (!tracking_) {
    // The last field is a 1 ms hover time. tracking_ stops a new request on every move until the
    // leave resets it.
    TRACKMOUSEEVENT request{sizeof request, TME_HOVER | TME_LEAVE, m_hWnd, 1};
    tracking_ = TrackMouseEvent(&request);
  }
  Default();
}

void CPictureButton::OnMouseHover(UINT, CPoint) {
  hover_ = TRUE;
  Invalidate(TRUE);
}

void CPictureButton::OnMouseLeave() {
  hover_ = tracking_ = FALSE;
  Invalidate(FALSE);
}

}  // namespace korla::sm
