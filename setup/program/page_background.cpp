/*
 * Stretches a bitmap over a window's whole client area by selecting it into a memory context and
 * copying it scaled onto `dc`.
 */
#include "setup/program/page_background.h"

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
  // The bitmap is deselected before DeleteDC, and the function never deletes `background`.
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace setup
