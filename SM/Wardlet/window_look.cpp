/*
 * Helpers that give a window the status programs' look. StretchBackground stretches a bitmap from
 * the current resource module over the client area. TransparentControlColors sets up a control's
 * DC for see-through black text. DragByBody changes a hit-test answer so that the client area
 * moves the window.
 */
#include "SM/Wardlet/window_look.h"

namespace korla::wardlet {

BOOL StretchBackground(CWnd& window, CDC* dc, UINT id) {
  HBITMAP picture = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  if (!picture) return FALSE;
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = SelectObject(memory, picture);
  CRect client;
  window.GetClientRect(&client);
  StretchBlt(dc->GetSafeHdc(), 0, 0, client.Width(), client.Height(), memory, 0, 0, info.bmWidth, info.bmHeight,
             SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  return TRUE;
}

void TransparentControlColors(CDC* dc) {
  SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
  SetTextColor(dc->GetSafeHdc(), RGB(0, 0, 0));
}

LRESULT DragByBody(LRESULT defaultHit) { return defaultHit == HTCLIENT ? HTCAPTION : defaultHit; }

}  // namespace korla::wardlet
