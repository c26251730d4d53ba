/*
 * A dialog base for the status pop-ups. Its background is a bitmap stretched over the client area,
 * its controls draw see-through black text, and dragging anywhere on its body moves it.
 * IsIgnoredKey reports presses of Return, Escape and Space.
 */
#include "SM/common/status_dialog.h"

namespace korla::sm {

BEGIN_MESSAGE_MAP(CStatusDialog, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CStatusDialog::CStatusDialog(UINT templateId, UINT background, CWnd* parent)
    : CDialog(templateId, parent), background_(background) {}

bool CStatusDialog::IsIgnoredKey(const MSG& message) {
  return message.message == WM_KEYDOWN &&
         (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE || message.wParam == VK_SPACE);
}

BOOL CStatusDialog::OnEraseBkgnd(CDC* dc) {
  HBITMAP picture = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(background_));
  // A missing bitmap falls back to the dialog's default erase.
  if (!picture) return CDialog::OnEraseBkgnd(dc);
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = SelectObject(memory, picture);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The client rectangle starts at (0, 0), so right and bottom are its width and height.
  StretchBlt(dc->GetSafeHdc(), 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight,
             SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  return TRUE;
}

HBRUSH CStatusDialog::OnCtlColor(CDC* dc, CWnd*, UINT) {
  SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
  SetTextColor(dc->GetSafeHdc(), RGB(0, 0, 0));
  // The null brush leaves control backgrounds unpainted, so the stretched bitmap shows through
  // them.
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

LRESULT CStatusDialog::OnNcHitTest(CPoint point) {
  const LRESULT hit = CDialog::OnNcHitTest(point);
  return hit == HTCLIENT ? HTCAPTION : hit;
}

}  // namespace korla::sm
