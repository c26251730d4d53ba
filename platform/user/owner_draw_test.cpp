// Owner-drawn controls of a dialog from this program's resource script: a
// combo box with strings and one that keeps only data, a report list, a
// button and a static, measured and drawn by a plain dialog procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/header.h"
#include "platform/user/list_controls.h"
#include "platform/user/list_view.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

constexpr int kPapers = 4001, kDots = 4002, kPrinters = 4003, kGo = 4004, kPicture = 4005;
constexpr UINT kNone = static_cast<UINT>(-1);

struct Measured {
  UINT type;
  UINT id;
  UINT item;
  ULONG_PTR data;
  bool operator==(const Measured&) const = default;
};

struct Drawn {
  UINT type;
  UINT item;
  UINT action;
  UINT state;
  HWND window;
  RECT rect;
  ULONG_PTR data;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::vector<Measured> measured;
std::vector<Drawn> drawn;
UINT rowHeight = 20;

void DrawText(HDC dc, std::u16string_view text, RECT rect) {
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

std::u16string PaperName(HWND combo, UINT item) {
  WCHAR text[64] = {};
  SendMessageW(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
  return text;
}

// Each cell of a row, its text ending in "..." where the column is too narrow.
void DrawRow(const DRAWITEMSTRUCT& item) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(item.hwndItem, LVM_GETHEADER, 0, 0));
  for (int column = 0; column < SendMessageW(header, HDM_GETITEMCOUNT, 0, 0); ++column) {
    RECT cell{LVIR_LABEL, column, 0, 0};
    SendMessageW(item.hwndItem, LVM_GETSUBITEMRECT, item.itemID, reinterpret_cast<LPARAM>(&cell));
    WCHAR text[64] = {};
    LVITEMW cellText{};
    cellText.iSubItem = column;
    cellText.pszText = text;
    cellText.cchTextMax = 64;
    SendMessageW(item.hwndItem, LVM_GETITEMTEXTW, item.itemID, reinterpret_cast<LPARAM>(&cellText));
    cell.left += 2;
    DrawText(item.hDC, text, cell);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

void Draw(const DRAWITEMSTRUCT& item) {
  bool chosen = item.itemState & ODS_SELECTED;
  HBRUSH fill = CreateSolidBrush(chosen ? RGB(0, 0, 128) : item.CtlType == ODT_STATIC ? RGB(0, 160, 0) : RGB(255, 255, 255));
  FillRect(item.hDC, &item.rcItem, fill);
  DeleteObject(fill);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, chosen ? RGB(255, 255, 255) : (item.itemState & ODS_DISABLED) ? RGB(128, 128, 128) : RGB(0, 0, 0));
  if (item.CtlID == kPapers && item.itemID != kNone) {
    // As programs do: the item's height set again while drawing it.
    SendMessageW(item.hwndItem, CB_SETITEMHEIGHT, item.itemID, SendMessageW(item.hwndItem, CB_GETITEMHEIGHT, item.itemID, 0));
    DrawText(item.hDC, PaperName(item.hwndItem, item.itemID), item.rcItem);
  }
  if (item.CtlID == kDots && item.itemID != kNone) DrawText(item.hDC, u"#" + std::u16string(item.itemData, u'*'), item.rcItem);
  if (item.CtlType == ODT_LISTVIEW) DrawRow(item);
  if (item.CtlType == ODT_BUTTON) {
    RECT edge = item.rcItem;
    DrawEdge(item.hDC, &edge, chosen ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    DrawTextW(item.hDC, u"Go", 2, &edge, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

INT_PTR CALLBACK OwnerDrawProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measured.push_back({item->CtlType, item->CtlID, item->itemID, item->itemData});
      if (item->CtlType == ODT_LISTVIEW) item->itemHeight = rowHeight;
      else item->itemHeight = item->itemID == kNone ? 20 : item->CtlID == kDots ? 12 + 2 * static_cast<UINT>(item->itemData) : 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      drawn.push_back({item.CtlType, item.itemID, item.itemAction, item.itemState, item.hwndItem, item.rcItem, item.itemData});
      Draw(item);
      return TRUE;
    }
    case WM_INITDIALOG: {
      for (const char16_t* paper : {u"Letter", u"A4", u"Legal"}) {
        auto index = SendDlgItemMessageW(dialog, kPapers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
        SendDlgItemMessageW(dialog, kPapers, CB_SETITEMDATA, static_cast<WPARAM>(index), 10 + index);
      }
      SendDlgItemMessageW(dialog, kPapers, CB_SETCURSEL, 1, 0);
      for (LPARAM dots : {2, 4, 6}) SendDlgItemMessageW(dialog, kDots, CB_ADDSTRING, 0, dots);
      HWND list = GetDlgItem(dialog, kPrinters);
      const char16_t* titles[] = {u"Name", u"Address", u"Host"};
      for (int i = 0; i < 3; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = i == 0 ? 110 : 80;
        column.pszText = const_cast<LPWSTR>(titles[i]);
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
      }
      const char16_t* rows[][3] = {{u"Printer on the second floor", u"10.0.0.255", u"floor-two"},
                                   {u"Attic", u"10.0.0.7", u"attic"}};
      for (int i = 0; i < 2; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(rows[i][0]);
        item.lParam = 100 + i;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int sub = 1; sub < 3; ++sub) {
          item.iSubItem = sub;
          item.pszText = const_cast<LPWSTR>(rows[i][sub]);
          SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
      }
      LVITEMW chosen{};
      chosen.state = chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&chosen));
      EnableWindow(GetDlgItem(dialog, kPicture), FALSE);
      return TRUE;
    }
    default: return FALSE;
  }
}

class OwnerDrawTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    measured.clear();
    drawn.clear();
    rowHeight = 20;
    dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(104), nullptr, OwnerDrawProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOWNORMAL);
  }
  void TearDown() override { DestroyWindow(dialog_); }

  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessageW(dialog_, id, message, wParam, lParam);
  }
  // The parent's drawing of a window now, as WM_DRAWITEM told it.
  std::vector<Drawn> DrawingOf(HWND window) {
    drawn.clear();
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    return drawn;
  }
  LONG Height(HWND window) const {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
  }

  HWND dialog_ = nullptr;
};

TEST_F(OwnerDrawTest, ControlsAskTheirParentForHeightsAsTheyAreMadeAndFilled) {
  std::vector<Measured> expected{{ODT_COMBOBOX, kPapers, kNone, 0}, {ODT_COMBOBOX, kPapers, 0, 0},
                                 {ODT_COMBOBOX, kDots, kNone, 0},   {ODT_LISTVIEW, kPrinters, 0, 0},
                                 {ODT_COMBOBOX, kDots, 0, 2},       {ODT_COMBOBOX, kDots, 1, 4},
                                 {ODT_COMBOBOX, kDots, 2, 6}};
  EXPECT_EQ(measured, expected) << "the field (-1) and the fixed items once; variable items one by one with their data";
  struct HeightCase {
    int id;
    int item;
    LRESULT height;
  } heights[] = {{kPapers, -1, 20}, {kPapers, 0, 16}, {kPapers, 2, 16}, {kDots, -1, 20},
                 {kDots, 0, 16},    {kDots, 2, 24},   {kDots, 3, CB_ERR}};
  for (const auto& c : heights)
    EXPECT_EQ(Send(c.id, CB_GETITEMHEIGHT, static_cast<WPARAM>(c.item), 0), c.height) << c.id << " item " << c.item;
  EXPECT_EQ(Height(Item(kPapers)), 26) << "the window is as high as the field and its frame";

  EXPECT_EQ(Send(kPapers, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30), 0);
  EXPECT_EQ(Height(Item(kPapers)), 36);
  EXPECT_EQ(Send(kPapers, CB_SETITEMHEIGHT, 1, 18), 0);
  EXPECT_EQ(Send(kPapers, CB_GETITEMHEIGHT, 0, 0), 18) << "a fixed list has one height for all items";
  EXPECT_EQ(Send(kDots, CB_SETITEMHEIGHT, 1, 19), 0);
  EXPECT_EQ(Send(kDots, CB_GETITEMHEIGHT, 1, 0), 19);
  EXPECT_EQ(Send(kDots, CB_GETITEMHEIGHT, 0, 0), 16);
  EXPECT_EQ(Send(kPapers, CB_SETITEMHEIGHT, 0, 256), CB_ERR);
  EXPECT_EQ(Send(kPapers, CB_SETITEMHEIGHT, 0, 0), CB_ERR);

  RECT row{LVIR_BOUNDS, 0, 0, 0};
  Send(kPrinters, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(row.bottom - row.top, 20) << "rows as high as the parent said";
}

TEST_F(OwnerDrawTest, AComboBoxWithoutStringsKeepsData) {
  ULONG_PTR data = 0;
  EXPECT_EQ(Send(kDots, CB_GETLBTEXTLEN, 1, 0), static_cast<LRESULT>(sizeof data));
  EXPECT_EQ(Send(kDots, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(&data)), static_cast<LRESULT>(sizeof data));
  EXPECT_EQ(data, 4u) << "the text of an item is its data";
  EXPECT_EQ(Send(kDots, CB_GETITEMDATA, 2, 0), 6);
  EXPECT_EQ(Send(kDots, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 6), 2) << "found by data";
  EXPECT_EQ(Send(kDots, CB_FINDSTRING, static_cast<WPARAM>(-1), 5), CB_ERR);
  EXPECT_EQ(Send(kDots, CB_SELECTSTRING, static_cast<WPARAM>(-1), 4), 1);
  EXPECT_EQ(Send(kDots, CB_GETCURSEL), 1);
  EXPECT_EQ(Send(kDots, CB_INSERTSTRING, 0, 8), 0);
  EXPECT_EQ(Send(kDots, CB_GETCURSEL), 2) << "the choice moves with its item";
  EXPECT_EQ(measured.back(), (Measured{ODT_COMBOBOX, kDots, 0, 8}));
  EXPECT_EQ(Send(kPapers, CB_GETLBTEXTLEN, 2, 0), 5) << "a combo box with strings keeps them";
}

TEST_F(OwnerDrawTest, TheParentDrawsEachPartWithItsState) {
  HWND papers = Item(kPapers), dots = Item(kDots), list = Item(kPrinters), go = Item(kGo), picture = Item(kPicture);
  SetFocus(papers);
  EnableWindow(dots, FALSE);
  SendMessageW(go, BM_SETSTATE, TRUE, 0);
  RECT field{};
  GetClientRect(papers, &field);
  RECT row0{LVIR_BOUNDS, 0, 0, 0}, row1{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0));
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1));
  RECT button{}, still{};
  GetClientRect(go, &button);
  GetClientRect(picture, &still);
  struct Case {
    const char* what;
    HWND window;
    std::vector<Drawn> expected;
  } cases[] = {
      {"the field of a focused drop-down list shows its choice highlighted", papers,
       {{ODT_COMBOBOX, 1, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS, papers,
         RECT{3, 3, field.right - 3 - 16, field.bottom - 3}, 11}}},
      {"a disabled field without a choice", dots,
       {{ODT_COMBOBOX, kNone, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT | ODS_DISABLED, dots, RECT{3, 3, field.right - 3 - 16, 23}, 0}}},
      {"rows with their data; the selected one without the focus", list,
       {{ODT_LISTVIEW, 0, ODA_DRAWENTIRE, 0, list, row0, 100}, {ODT_LISTVIEW, 1, ODA_DRAWENTIRE, ODS_SELECTED, list, row1, 101}}},
      {"a pushed button", go, {{ODT_BUTTON, 0, ODA_DRAWENTIRE, ODS_SELECTED, go, button, 0}}},
      {"a disabled static", picture, {{ODT_STATIC, 0, ODA_DRAWENTIRE, ODS_DISABLED, picture, still, 0}}},
  };
  for (const auto& c : cases) {
    auto actual = DrawingOf(c.window);
    ASSERT_EQ(actual.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      const Drawn& a = actual[i];
      const Drawn& e = c.expected[i];
      EXPECT_EQ(a.type, e.type) << c.what;
      EXPECT_EQ(a.item, e.item) << c.what;
      EXPECT_EQ(a.action, e.action) << c.what;
      EXPECT_EQ(a.state, e.state) << c.what;
      EXPECT_EQ(a.window, e.window) << c.what;
      EXPECT_TRUE(Same(a.rect, e.rect)) << c.what << ": " << a.rect.left << "," << a.rect.top << "," << a.rect.right
                                               << "," << a.rect.bottom;
      EXPECT_EQ(a.data, e.data) << c.what;
    }
  }

  SetFocus(list);
  auto rows = DrawingOf(list);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].state, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS)) << "the focused row of the focused list";
  SetFocus(go);
  SendMessageW(go, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(DrawingOf(go).at(0).state, static_cast<UINT>(ODS_FOCUS));

  // The list that drops down: each item in its own row of the list, the choice selected.
  SendMessageW(papers, CB_SHOWDROPDOWN, TRUE, 0);
  HWND dropped = FindWindowW(u"ComboLBox", nullptr);
  ASSERT_NE(dropped, nullptr);
  auto items = DrawingOf(dropped);
  ASSERT_EQ(items.size(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].type, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(items[i].item, i);
    EXPECT_EQ(items[i].state, i == 1 ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u);
    EXPECT_EQ(items[i].window, papers) << "the combo box, not its list";
    EXPECT_EQ(items[i].rect.top, static_cast<LONG>(1 + 16 * i));
    EXPECT_EQ(items[i].rect.bottom - items[i].rect.top, 16);
    EXPECT_EQ(items[i].data, 10 + i);
  }
  drawn.clear();
  UpdateWindow(dropped);
  EXPECT_TRUE(drawn.empty()) << "a height set to what it was draws nothing again";
  EXPECT_EQ(SendMessageW(papers, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  SendMessageW(papers, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(IsWindow(dropped));
}

TEST_F(OwnerDrawTest, ANewFontAndAPositionChangeMeasureTheRowsAgain) {
  HWND list = Item(kPrinters);
  HFONT big = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  measured.clear();
  rowHeight = 28;
  RECT r{};
  GetClientRect(list, &r);
  WINDOWPOS position{list, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER};
  SendMessageW(list, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  EXPECT_EQ(measured, (std::vector<Measured>{{ODT_LISTVIEW, kPrinters, 0, 0}}));
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(row.bottom - row.top, 28);
  POINT at{};
  SendMessageW(list, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&at));
  EXPECT_EQ(at.y, row.top);
  LVHITTESTINFO hit{};
  hit.pt = POINT{5, row.top + 26};
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1) << "hit testing follows the new height";
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  DeleteObject(big);
}

TEST_F(OwnerDrawTest, AMoveAloneThatChangesTheRowsHeightKeepsTheScrollBarInStep) {
  HWND list = Item(kPrinters);
  for (int i = 0; i < 10; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = 2 + i;
    item.pszText = const_cast<LPWSTR>(u"Another");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(list, LVM_ENSUREVISIBLE, 11, FALSE);
  RECT client{}, place{};
  GetClientRect(list, &client);
  GetWindowRect(list, &place);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<LPPOINT>(&place), 2);
  int page = (client.bottom - 20) / 20;
  ASSERT_LT(page, 12);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 12 - page);

  rowHeight = 10;  // the parent's answer now, as after a change of font
  SetWindowPos(list, nullptr, place.left + 1, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  int shorter = (client.bottom - 20) / 10;
  SCROLLINFO info{sizeof info, SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nPage, static_cast<UINT>(shorter)) << "the page counts the rows of the new height";
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), std::max(12 - shorter, 0)) << "the top row where a page still fits";
  EXPECT_EQ(info.nPos, std::max(12 - shorter, 0));
}

TEST_F(OwnerDrawTest, CellsOfTheRowsAreFoundByColumn) {
  HWND list = Item(kPrinters);
  RECT bounds{LVIR_BOUNDS, 0, 0, 0};
  Send(kPrinters, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bounds));
  struct Case {
    int column;
    LONG area;
    LRESULT ok;
    LONG left, right;
  } cases[] = {{0, LVIR_BOUNDS, TRUE, 0, 270}, {0, LVIR_LABEL, TRUE, 0, 110}, {1, LVIR_BOUNDS, TRUE, 110, 190},
               {2, LVIR_LABEL, TRUE, 190, 270}, {3, LVIR_BOUNDS, FALSE, 0, 0}, {-1, LVIR_BOUNDS, FALSE, 0, 0}};
  for (const auto& c : cases) {
    RECT cell{c.area, c.column, 0, 0};
    EXPECT_EQ(SendMessageW(list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell)), c.ok) << c.column;
    if (!c.ok) continue;
    EXPECT_EQ(cell.left, c.left) << c.column;
    EXPECT_EQ(cell.right, c.right) << c.column;
    EXPECT_EQ(cell.top, bounds.top);
    EXPECT_EQ(cell.bottom, bounds.bottom);
  }
  RECT none{LVIR_BOUNDS, 0, 0, 0};
  EXPECT_EQ(SendMessageW(list, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&none)), FALSE) << "no third row";
}

TEST_F(OwnerDrawTest, APictureShowsWhatTheParentDrew) {
  SetFocus(Item(kPrinters));
  EXPECT_TRUE(LooksAsExpected(dialog_, machine_.root(), "owner_drawn.png"));
}

TEST_F(OwnerDrawTest, TheAutomationReadsAndChoosesOwnerDrawnItems) {
  HWND dialog = dialog_;
  PumpWhile([dialog] {
    auto papers = automation::ReadControl(dialog, kPapers);
    ASSERT_TRUE(papers);
    EXPECT_EQ(papers->items, (std::vector<std::u16string>{u"Letter", u"A4", u"Legal"}));
    EXPECT_EQ(papers->selection, 1);
    EXPECT_TRUE(automation::ChooseItem(dialog, kPapers, u"Legal"));
    EXPECT_EQ(automation::ReadControl(dialog, kPapers)->selection, 2);
    EXPECT_EQ(automation::ReadControl(dialog, kDots)->items, std::vector<std::u16string>(3)) << "only data: no texts";
    EXPECT_TRUE(automation::ChooseItem(dialog, kPrinters, u"Printer on the second floor"));
    EXPECT_EQ(automation::ReadControl(dialog, kPrinters)->selection, 0);
  });
  EXPECT_EQ(Send(kPapers, CB_GETCURSEL), 2);
}

}  // namespace
}  // namespace korla::user::testing
