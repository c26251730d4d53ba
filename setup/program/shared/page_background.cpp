/*
 * Paints a page's background bitmap stretched over its client area through a temporary memory DC,
 * and paints a minimised frame's icon centred.
 */
#include "setup/program/shared/page_background.h"

namespace setup {

void StretchPageBackground(CWnd& page, CDC* dc, HBITMAP background) {
  RECT client{};
  page.GetClientRect(&client);
  BITMAP info{};
  GetObjectW(background, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = SelectObject(memory, background);
  SetStretchBltMode(dc->GetSafeHdc(), COLORONCOLOR);
  StretchBlt(dc->GetSafeHdc(), 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // The old object is put back before DeleteDC, so the bitmap is not left selected.
  SelectObject(memory, old);
  DeleteDC(memory);
}

bool PaintMinimisedIcon(CDialog& frame, HICON icon) {
  if (!frame.IsIconic()) return false;
  CPaintDC dc(&frame);
  frame.SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  RECT client{};
  frame.GetClientRect(&client);
  // Rounds up: a 33-wide client and a 32-wide icon give (33 - 32 + 1) / 2 = 1.
  const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, icon);
  return true;
}

}  // namespace setup
