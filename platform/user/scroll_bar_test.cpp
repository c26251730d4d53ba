// The standard scroll bars of a window: range, page and position kept as
// Windows keeps them, the room they take from the client area, and the list
// view showing its bar while its rows do not all fit.
#include <gtest/gtest.h>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/list_view.h"
#include "platform/user/metrics.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

class ScrollBarTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override { TakeReceived(); }
  void TearDown() override { DestroyThreadWindows(); }
};

LONG ClientWidth(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.right;
}

TEST_F(ScrollBarTest, TheBarsTakeTheirRoomFromTheClientArea) {
  HWND plain = MakeWindow(u"Plain", WS_POPUP | WS_BORDER);
  HWND both = MakeWindow(u"Both", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL);
  for (HWND window : {plain, both}) SetWindowPos(window, nullptr, 100, 100, 200, 150, SWP_NOZORDER);
  RECT client{};
  GetClientRect(both, &client);
  EXPECT_EQ(client.right, ClientWidth(plain) - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(client.bottom, 150 - 2 - GetSystemMetrics(SM_CYHSCROLL));

  HWND left = MakeWindow(u"Left", WS_POPUP | WS_VSCROLL);
  SetWindowLongW(left, GWL_EXSTYLE, WS_EX_LEFTSCROLLBAR);
  SetWindowPos(left, nullptr, 100, 100, 200, 150, SWP_NOZORDER);
  POINT origin{0, 0};
  ClientToScreen(left, &origin);
  EXPECT_EQ(origin.x, 116) << "the bar on the left moves the client area right";

  RECT adjusted{0, 0, 100, 100};
  AdjustWindowRectEx(&adjusted, WS_POPUP | WS_BORDER | WS_VSCROLL, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 102) << "AdjustWindowRectEx leaves the scroll bars out";
}

TEST_F(ScrollBarTest, RangePageAndPositionAreKeptWithinEachOther) {
  HWND window = MakeWindow(u"Scrolled", WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  int low = -1, high = -1;
  ASSERT_TRUE(GetScrollRange(window, SB_VERT, &low, &high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100) << "a standard bar starts with the range 0 to 100";

  struct Case {
    UINT mask;
    int min, max;
    UINT page;
    int pos;
    int expectedPos;
    UINT expectedPage;
    bool shown;
  } cases[] = {
      {SIF_ALL, 0, 99, 10, 50, 50, 10, true},
      {SIF_POS, 0, 0, 0, 95, 90, 10, true},  // the last page starts at 90
      {SIF_POS, 0, 0, 0, -5, 0, 10, true},
      {SIF_PAGE, 0, 0, 200, 0, 0, 100, false},  // a page larger than the range: no use
      {SIF_RANGE | SIF_PAGE | SIF_POS, 10, 20, 5, 30, 16, 5, true},
      {SIF_RANGE, 5, 5, 0, 0, 5, 1, false},
      {SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9, 10, 0, 0, 10, true},  // kept, disabled
  };
  for (const auto& c : cases) {
    SCROLLINFO info{sizeof info, c.mask, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), c.expectedPos) << c.min << ".." << c.max << " page " << c.page;
    SCROLLINFO read{sizeof read, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &read));
    EXPECT_EQ(read.nPos, c.expectedPos);
    EXPECT_EQ(read.nPage, c.expectedPage);
    EXPECT_EQ((GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.min << ".." << c.max << " page " << c.page;
  }
  EXPECT_EQ(SetScrollPos(window, SB_VERT, 3, TRUE), 0) << "the previous position";
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 0) << "no room to move while the page shows everything";

  HWND none = MakeWindow(u"None", WS_OVERLAPPEDWINDOW);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(none, SB_VERT, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
  EXPECT_FALSE(GetScrollInfo(window, SB_CTL, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ScrollBarTest, ShowingOrHidingABarResizesTheClientArea) {
  HWND window = MakeWindow(u"Shown", WS_OVERLAPPEDWINDOW);
  LONG width = ClientWidth(window);
  TakeReceived();
  EXPECT_TRUE(SetScrollRange(window, SB_VERT, 0, 40, TRUE));
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) << "a range of use shows the bar";
  EXPECT_EQ(ClientWidth(window), width - 16);
  EXPECT_EQ(ReceivedOf(window, {WM_SIZE}), std::vector<UINT>{WM_SIZE});

  EXPECT_TRUE(ShowScrollBar(window, SB_BOTH, TRUE));
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_HSCROLL);
  EXPECT_TRUE(ShowScrollBar(window, SB_BOTH, FALSE));
  EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  EXPECT_EQ(ClientWidth(window), width);
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 0) << "a hidden bar keeps its state";
  int low = -1, high = -1;
  EXPECT_TRUE(GetScrollRange(window, SB_VERT, &low, &high));
  EXPECT_EQ(high, 40);

  EXPECT_TRUE(EnableScrollBar(window, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(window, SB_VERT, ESB_DISABLE_BOTH)) << "already so";
  EXPECT_TRUE(EnableScrollBar(window, SB_BOTH, ESB_ENABLE_BOTH));
}

HWND MakeListView(HWND parent, int rows) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 20 + 17 * 5 + 3, parent,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 150;
  column.pszText = const_cast<LPWSTR>(u"Printer");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < rows; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(u"row");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  return list;
}

TEST_F(ScrollBarTest, AListViewScrollsItsRowsWhenTheyDoNotAllFit) {
  HWND parent = MakeWindow(u"Printers", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND list = MakeListView(parent, 5);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "five rows fit under the header";
  EXPECT_FALSE(automation::Scroll(parent, 7, SB_VERT, SB_LINEDOWN));

  DestroyWindow(list);
  list = MakeListView(parent, 12);
  ASSERT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 11);
  EXPECT_EQ(info.nPage, 5u);

  struct Step {
    WORD code;
    int position;
    int top;
  } steps[] = {{SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 6}, {SB_PAGEDOWN, 0, 7}, {SB_LINEUP, 0, 6},
               {SB_THUMBPOSITION, 3, 3}, {SB_TOP, 0, 0}, {SB_BOTTOM, 0, 7}};
  for (const auto& step : steps) {
    EXPECT_TRUE(automation::Scroll(parent, 7, SB_VERT, step.code, step.position)) << step.code;
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), step.top) << step.code;
    EXPECT_EQ(automation::ReadControl(parent, 7)->verticalScroll, step.top) << step.code;
  }
  EXPECT_FALSE(automation::Scroll(parent, 7, SB_VERT, SB_PAGEDOWN)) << "at the bottom no track lies below the thumb";
  EXPECT_TRUE(automation::Scroll(parent, 7, SB_VERT, SB_PAGEUP));
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 2);
  for (int i = 0; i < 8; ++i) SendMessageW(list, LVM_DELETEITEM, 0, 0);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "the bar goes once the rows fit again";
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
}

}  // namespace
}  // namespace korla::user::testing
