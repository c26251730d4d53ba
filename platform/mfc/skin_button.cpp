#include "platform/mfc/skin_button.h"

#include <string>

#include "platform/mfc/module_state.h"

IMPLEMENT_DYNAMIC(CxSkinButton, CButton)

BEGIN_MESSAGE_MAP(CxSkinButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace {

HBITMAP LoadSkinBitmap(UINT id) { return id ? LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)) : nullptr; }

}  // namespace

CxSkinButton::~CxSkinButton() { FreeSkin(); }

void CxSkinButton::FreeSkin() {
  for (HBITMAP* bitmap : {&normal_, &pressed_, &hover_, &disabled_}) {
    if (*bitmap) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
}

void CxSkinButton::SetSkin(UINT normal, UINT pressed, UINT hover, UINT disabled) {
  FreeSkin();
  normal_ = LoadSkinBitmap(normal);
  pressed_ = LoadSkinBitmap(pressed);
  hover_ = LoadSkinBitmap(hover);
  disabled_ = LoadSkinBitmap(disabled);
  if (m_hWnd) Invalidate();
}

void CxSkinButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
}

HBITMAP CxSkinButton::Look(UINT state) const {
  HBITMAP look = nullptr;
  if (state & ODS_DISABLED) look = disabled_;
  else if (state & ODS_SELECTED) look = pressed_;
  else if (hovering_) look = hover_;
  return look ? look : normal_;
}

void CxSkinButton::DrawItem(LPDRAWITEMSTRUCT item) {
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  if (HBITMAP look = Look(item->itemState)) {
    BITMAP info{};
    GetObjectW(look, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, look);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  } else {
    RECT face = rect;
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &face, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  std::u16string caption(static_cast<std::size_t>(GetWindowTextLengthW(m_hWnd)) + 1, u'\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextW(m_hWnd, caption.data(), static_cast<int>(caption.size()))));
  RECT textRect = rect;
  if (item->itemState & ODS_SELECTED) {
    ++textRect.left;
    ++textRect.right;
    ++textRect.top;
    ++textRect.bottom;
  }
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor =
      SetTextColor(dc, (item->itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

void CxSkinButton::OnMouseMove(UINT flags, CPoint point) {
  CButton::OnMouseMove(flags, point);
  if (hovering_) return;
  hovering_ = true;
  TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, m_hWnd, 0};
  TrackMouseEvent(&leave);
  Invalidate(FALSE);
}

void CxSkinButton::OnMouseLeave() {
  CButton::OnMouseLeave();
  hovering_ = false;
  Invalidate(FALSE);
}
