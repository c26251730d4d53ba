#include "Aerobind/transparent_image.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Where the mask is 1 the destination stays; elsewhere the source is copied.
constexpr DWORD kKeepWhereMaskIsSet = 0xCCAA0020;
// The image where the inverted mask is set: source AND NOT destination.
constexpr DWORD kSourceAndNotDest = 0x220326;

}  // namespace

BEGIN_MESSAGE_MAP(CTransparentImage, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CTransparentImage::OnPaint() {
  const HBITMAP bitmap = GetBitmap();
  if (!bitmap) {
    Default();
    return;
  }
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(m_hWnd, &paint);
  RECT client;
  GetClientRect(&client);
  const int w = client.right, h = client.bottom;

  // The bitmap on white, w by h.
  HDC imageDc = CreateCompatibleDC(screen);
  HBITMAP image = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldImage = SelectObject(imageDc, image);
  HBRUSH white = CreateSolidBrush(kWhite);
  FillRect(imageDc, &client, white);
  DeleteObject(white);
  HDC bitmapDc = CreateCompatibleDC(screen);
  HGDIOBJ oldBitmap = SelectObject(bitmapDc, bitmap);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  BitBlt(imageDc, 0, 0, info.bmWidth, info.bmHeight, bitmapDc, 0, 0, SRCCOPY);
  SelectObject(bitmapDc, oldBitmap);
  DeleteDC(bitmapDc);

  // The mask: 1 where the image is white.
  HDC maskDc = CreateCompatibleDC(screen);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  SetBkColor(imageDc, kWhite);
  BitBlt(maskDc, 0, 0, w, h, imageDc, 0, 0, SRCCOPY);
  SelectObject(maskDc, oldMask);

  if (!MaskBlt(screen, 0, 0, w, h, imageDc, 0, 0, mask, 0, 0, kKeepWhereMaskIsSet)) {
    // The same with plain blits: the screen kept under the mask, the image put
    // where the mask is clear.
    SelectObject(maskDc, mask);
    HDC copyDc = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldCopy = SelectObject(copyDc, copy);
    BitBlt(copyDc, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    BitBlt(copyDc, 0, 0, w, h, maskDc, 0, 0, SRCAND);
    BitBlt(imageDc, 0, 0, w, h, maskDc, 0, 0, kSourceAndNotDest);
    BitBlt(copyDc, 0, 0, w, h, imageDc, 0, 0, SRCPAINT);
    BitBlt(screen, 0, 0, w, h, copyDc, 0, 0, SRCCOPY);
    SelectObject(copyDc, oldCopy);
    DeleteObject(copy);
    DeleteDC(copyDc);
    SelectObject(maskDc, oldMask);
  }
  DeleteDC(maskDc);
  DeleteObject(mask);
  SelectObject(imageDc, oldImage);
  DeleteObject(image);
  DeleteDC(imageDc);
  EndPaint(m_hWnd, &paint);
}

void LoadBitmapToStatic(CStatic& control, UINT id) {
  RECT client;
  control.GetClientRect(&client);
  auto bitmap = static_cast<HBITMAP>(
      LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, client.right, client.bottom, LR_DEFAULTCOLOR));
  const DWORD style = control.GetStyle();
  SetWindowLongW(control.m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~SS_TYPEMASK) | SS_BITMAP | SS_CENTERIMAGE));
  control.SetBitmap(bitmap);
}
