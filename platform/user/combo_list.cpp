/*
 * Runs the drop-down list of a combo box as a pop-up window of class "ComboLBox" that keeps no
 * items of its own. Each paint and each click asks the combo box for the count, item heights,
 * text, selection and font through CB_ messages. OpenComboList creates the list below the combo
 * box and passes the combo's handle as creation data, which ComboListProc saves in extra slot 0 at
 * WM_NCCREATE for ComboOf to read. Rows are stacked down from the one-pixel border and are drawn
 * here, or by the combo box's parent through WM_DRAWITEM when ComboOwnerDraw reports an owner-draw
 * style.
 */
#include "platform/user/combo_list.h"

#include <algorithm>
#include <string>

#include "platform/user/classes.h"
#include "platform/user/control_state.h"
#include "platform/user/controls.h"
#include "platform/user/item_list.h"
#include "platform/user/list_controls.h"
#include "platform/user/paint.h"

namespace korla::user {
namespace {

constexpr int kBorder = 1;

HWND ComboOf(HWND list) { return reinterpret_cast<HWND>(GetWindowLongPtrW(list, 0)); }

int Count(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); }

int ItemHeight(HWND combo, int index) {
  // At least 1, so a failed (negative) or zero answer still moves the running row top forward in
  // Paint, ItemAt and OpenComboList alike.
  return std::max(static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0)), 1);
}

std::u16string ItemText(HWND combo, int index) {
  auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // A negative length counts as empty. The extra element takes the terminator CB_GETLBTEXT writes,
  // and the resize below drops it, so 5 characters use a 6-element buffer and come back as 5.
  std::u16string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
  return text;
}

void Paint(HWND list) {
  HWND combo = ComboOf(list);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(list, &paint);
  RECT client{};
  GetClientRect(list, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, ControlFont(reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0))));
  SetBkMode(dc, TRANSPARENT);
  auto chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  bool ownerDrawn = ComboOwnerDraw(combo) != 0;
  int top = kBorder;
  for (int i = 0, count = Count(combo); i < count && top < client.bottom; ++i) {
    RECT row{kBorder, top, client.right - kBorder, top + ItemHeight(combo, i)};
    top = row.bottom;
    if (ownerDrawn) {
      DRAWITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(combo)), static_cast<UINT>(i), ODA_DRAWENTIRE,
                          i == chosen ? ODS_SELECTED | ODS_FOCUS : 0u, combo, dc, row,
                          static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))};
      // The parent may change the DC's font, colours or mode while drawing; restoring the DC keeps
      // those changes out of the next rows and out of the font put back at the end.
      int saved = SaveDC(dc);
      SendMessageW(GetParent(combo), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      RestoreDC(dc, saved);
      continue;
    }
    if (i == chosen) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(i == chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    row.left += 2;
    std::u16string text = ItemText(combo, i);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &row, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(list, &paint);
}

// The item under a point of the list, or -1.
int ItemAt(HWND combo, int y) {
  int top = kBorder;
  for (int i = 0, count = Count(combo); i < count; ++i) {
    top += ItemHeight(combo, i);
    // With rows 16 pixels high, y = 0 lies on the top border and gives -1, while y = 17 gives row
    // 1; a y below the last row falls through to -1.
    if (y < top) return y >= kBorder ? i : -1;
  }
  return -1;
}

LRESULT CALLBACK ComboListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(list, 0, reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
      return DefWindowProcW(list, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(list); return 0;
    case WM_LBUTTONUP: {
      // A click on an item chooses it, which closes the list.
      int item = ItemAt(ComboOf(list), static_cast<short>(HIWORD(lParam)));
      if (item >= 0) SendMessageW(ComboOf(list), kChooseItemMessage, static_cast<WPARAM>(item), 0);
      return 0;
    }
    default: return DefWindowProcW(list, message, wParam, lParam);
  }
}

const SystemClass kComboListClass(u"ComboLBox", ComboListProc, kControlExtra);

}  // namespace

DWORD ComboOwnerDraw(HWND combo) {
  return static_cast<DWORD>(GetWindowLongW(combo, GWL_STYLE)) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
}

HWND OpenComboList(HWND combo, int width, int height) {
  int content = 2 * kBorder;
  for (int i = 0, count = Count(combo); i < count; ++i) content += ItemHeight(combo, i);
  int first = 2 * kBorder + ItemHeight(combo, Count(combo) > 0 ? 0 : -1);
  // Ten rows of 16 give content 162: asking for 100 gives 100, and asking for 10 gives the first
  // row's 18.
  height = std::max(std::min(height, content), first);
  RECT r{};
  GetWindowRect(combo, &r);
  HWND list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"", WS_POPUP, r.left, r.bottom, width, height,
                              combo, nullptr, nullptr, combo);
  if (list) SetWindowPos(list, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return list;
}

}  // namespace korla::user
