#include "SM/common/status_window.h"

#include "platform/mfc/module_state.h"

namespace korla::sm {

bool PaintBackgroundBitmap(HWND window, HDC dc, UINT id) {
  HBITMAP picture = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  if (!picture) return false;
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture);
  RECT client{};
  GetClientRect(window, &client);
  StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  return true;
}

void UseTransparentText(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
}

}  // namespace korla::sm
