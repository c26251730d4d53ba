#include "ui/pages/page_pictures.h"

#include <atomic>

#include "ui/lang/module_context.h"

namespace korla::ui {
namespace {

constexpr WORD kWarningIconId = 1077;
constexpr int kWarningIconSize = 18;
constexpr DWORD kTipBackground = 0xD8F6FF;

// Loaded once for the process and kept.
HICON WarningIcon(const DriverUIData* data) {
  static std::atomic<HICON> icon{nullptr};
  if (!icon && data)
    icon = static_cast<HICON>(LoadImageW(data->PictureDll, MAKEINTRESOURCEW(kWarningIconId), IMAGE_ICON,
                                         kWarningIconSize, kWarningIconSize, LR_DEFAULTCOLOR));
  return icon;
}

}  // namespace

void PrepareWarningIcon(HWND dialog, int id, const DriverUIData* data) {
  HWND control = GetDlgItem(dialog, id);
  SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(WarningIcon(data)), 0);
  ShowWindow(control, SW_HIDE);
}

HWND AddToolTip(HWND dialog, int id, const DriverUIData* data) {
  InitCommonControlsInContext(0xFF);
  HINSTANCE language = data ? data->LanguageDll : nullptr;
  HWND tip = CreateWindowInContext(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                   language, nullptr);
  if (!tip) return nullptr;
  SetWindowPos(tip, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
  tool.hinst = language;
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
  SendMessageW(tip, TTM_SETTIPBKCOLOR, kTipBackground, 0);
  return tip;
}

int DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  SetStretchBltMode(dc, COLORONCOLOR);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, info.bmWidth,
             info.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  return 1;
}

void DrawItemBitmap(const DRAWITEMSTRUCT& item, HBITMAP bitmap, PicturePlace place) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return;
  const RECT& area = item.rcItem;
  int left = area.left, top = area.top;
  if (place == PicturePlace::kCentred) {
    left += (area.right - area.left - info.bmWidth) / 2;
    top += (area.bottom - area.top - info.bmHeight) / 2;
  }
  DrawBitmap(item.hDC, bitmap, RECT{left, top, left + info.bmWidth, top + info.bmHeight});
}

void DrawItemPicture(const DRAWITEMSTRUCT& item, const DriverUIData* data, WORD id, PicturePlace place) {
  if (!id || !data) return;
  if (HBITMAP bitmap = LoadBitmapW(data->PictureDll, MAKEINTRESOURCEW(id))) {
    DrawItemBitmap(item, bitmap, place);
    DeleteObject(bitmap);
  }
}

}  // namespace korla::ui
