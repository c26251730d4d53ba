/*
 * Draws the pictures of the pages and sets up their tips. A warning icon is loaded once per
 * process and put into static controls. Tool tips get their text from the dialog on demand.
 * Bitmaps of the picture DLL are stretched or placed into owner-drawn items. Combo box items are
 * sized to twelve points: MeasureChoiceItem and DrawChoiceItem both use ItemHeightOf with a least
 * height of 16 pixels, and DrawChoiceItem sets that height again each time it draws.
 */
#include "ui/pages/page_pictures.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "ui/devmode/fixed_text.h"
#include "ui/lang/module_context.h"

namespace korla::ui {
namespace {

constexpr WORD kWarningIconId = 1077;
constexpr int kWarningIconSize = 18;
constexpr DWORD kTipBackground = 0xD8F6FF;
constexpr int kLeastItemHeight = 16;

// Twelve points at the DC's vertical resolution.
int ItemHeightOf(HDC dc) { return GetDeviceCaps(dc, LOGPIXELSY) * 12 / 72; }

// Loaded once for the process and kept.
HICON WarningIcon(const DriverUIData* data) {
  static std::atomic<HICON> icon{nullptr};
  // Without UI data the icon stays null, and a later call that has data loads it.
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
  // TTF_IDISHWND makes uId the control's window. TTF_SUBCLASS lets the tip see the control's mouse
  // messages without the dialog relaying them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
  tool.hinst = language;
  // The tip sends TTN_GETDISPINFOW to the dialog each time it needs text, which is why
  // SetJoinedTipText keeps its buffer alive after returning.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A maximum width of 300 pixels makes long texts wrap onto several lines.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
  SendMessageW(tip, TTM_SETTIPBKCOLOR, kTipBackground, 0);
  return tip;
}

int DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  // COLORONCOLOR drops the rows and columns a shrink removes instead of blending them. The white
  // background and black text colours set how a monochrome bitmap's two colours come out.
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
    // Centring halves the spare space, which is negative for a bitmap larger than the item: a
    // 40-pixel bitmap in a 30-pixel item starts 5 pixels to its left.
    left += (area.right - area.left - info.bmWidth) / 2;
    top += (area.bottom - area.top - info.bmHeight) / 2;
  }
  DrawBitmap(item.hDC, bitmap, RECT{left, top, left + info.bmWidth, top + info.bmHeight});
}

void DrawItemPicture(const DRAWITEMSTRUCT& item, const DriverUIData* data, WORD id, PicturePlace place) {
  if (!id || !data) return;
  if (HBITMAP bitmap = LoadBitmapW(data->PictureDll, MAKEINTRESOURCEW(id))) {
    DrawItemBitmap(item, bitmap, place);
    // The bitmap is loaded on each draw and deleted right after.
    DeleteObject(bitmap);
  }
}

void RefreshToolTip(HWND dialog, HWND tip, int id) {
  if (!IsWindowEnabled(GetDlgItem(dialog, id))) return;
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
}

void MeasureChoiceItem(HWND dialog, MEASUREITEMSTRUCT& measure) {
  HWND control = GetDlgItem(dialog, static_cast<int>(measure.CtlID));
  HDC dc = GetDC(control);
  measure.itemHeight = static_cast<UINT>(std::max(kLeastItemHeight, ItemHeightOf(dc)));
  ReleaseDC(control, dc);
}

void DrawChoiceItem(const DRAWITEMSTRUCT& item, HBITMAP mark, const WCHAR* replacement) {
  HDC dc = item.hDC;
  int h = ItemHeightOf(dc);
  // k scales the mark: at 96 dpi h is 16 and k stays 1; at 144 dpi h is 24 and k is 24 / 16 = 1;
  // at 192 dpi h is 32 and k is 2, which doubles the mark.
  int k = 1;
  if (h <= kLeastItemHeight)
    h = kLeastItemHeight;
  else
    k = h / kLeastItemHeight;
  // Setting the height on every draw makes the item follow the current DC's resolution.
  SendMessageW(item.hwndItem, CB_SETITEMHEIGHT, item.itemID, h);
  int background = COLOR_WINDOW, foreground = COLOR_WINDOWTEXT;
  // Selection takes precedence over the disabled state.
  if (item.itemState & ODS_SELECTED) {
    background = COLOR_HIGHLIGHT;
    foreground = COLOR_HIGHLIGHTTEXT;
  } else if (item.itemState & ODS_DISABLED) {
    background = COLOR_BTNFACE;
    foreground = COLOR_GRAYTEXT;
  }
  HBRUSH brush = CreateSolidBrush(GetSysColor(background));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  SetTextColor(dc, GetSysColor(foreground));
  SetBkColor(dc, GetSysColor(background));
  WCHAR text[256] = {};
  if (replacement && replacement[0])
    CopyToField(text, std::u16string_view(replacement));
  else if (item.itemID != static_cast<UINT>(-1) && SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0) < 256)
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
  const RECT& r = item.rcItem;
  PatBlt(dc, -16, r.top, r.right + 16, h, PATCOPY);
  // Text starts at x = h - 12, h / 6 below the top: 4 and 2 pixels at a height of 16, 20 and 5 at
  // a height of 32.
  TextOutW(dc, h - 12, r.top + h / 6, text, static_cast<int>(FieldText(text).size()));
  if (mark) {
    BITMAP info{};
    GetObjectW(mark, sizeof info, &info);
    // Above 16 pixels the mark moves down a tenth of the height, 3 pixels at a height of 32.
    const int top = h > 16 ? r.top + h / 10 : r.top;
    // The mark's size is multiplied by k, and its left edge is 16 pixels left of the origin, like
    // the background fill.
    DrawBitmap(dc, mark, RECT{-16, top, info.bmWidth * k - 16, top + info.bmHeight * k});
  }
  // The old brush is put back before the new one is deleted, so a brush still selected into the DC
  // is never deleted.
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

}  // namespace korla::ui
