// The link list: cells that are links open their target when activated.
#include "setup/program/network/list_ctrl_link.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/testing/temp_machine.h"

namespace {

constexpr int kListId = 1026;

// Builds the list the same way the page does: a parent window, a list subclassed by id, two
// columns, then SetupLinks. Row 0's address is a link and row 1's is plain.
class ListCtrlLinkTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, u"Links", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 380, 200, parent_.m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    ASSERT_TRUE(list_.SubclassWindow(list));
    list_.InsertColumn(0, u"Printer", 0, 170);
    list_.InsertColumn(1, u"IP address", 0, 90);
    list_.SetupLinks();
    for (int row = 0; row < 2; ++row) ASSERT_EQ(list_.InsertLinkItem(row, row ? u"Printer 0001" : u"Printer 0000"), row);
    list_.SetLinkItemText(0, 1, u"192.168.1.10", u"http://192.168.1.10");
    list_.SetLinkItemText(1, 1, u"fe80::1", nullptr);
  }
  void TearDown() override {
    list_.DestroyWindow();
    parent_.DestroyWindow();
  }
  // Activates the cell of a column at a vertical point of the list.
  LRESULT Activate(int subItem, LONG y) {
    NMITEMACTIVATE activate{};
    activate.hdr.hwndFrom = list_.m_hWnd;
    activate.hdr.idFrom = kListId;
    activate.hdr.code = LVN_ITEMACTIVATE;
    activate.iItem = -1;
    activate.iSubItem = subItem;
    activate.ptAction = POINT{200, y};
    return SendMessageW(parent_.m_hWnd, WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&activate));
  }
  // Passing LVIR_BOUNDS in left asks for the whole row's rectangle. Its vertical midpoint is
  // inside that row.
  LONG RowMiddle(int row) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list_.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    return (bounds.top + bounds.bottom) / 2;
  }
  // ShellExecute calls show up as lines in the machine's debug log, and the tests search it for
  // them.
  static std::string DebugLog() {
    std::ifstream in(korla::machine::DebugLogPath());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  CWnd parent_;
  CListCtrlLink list_;
};

TEST_F(ListCtrlLinkTest, AnAddressLinkOpensItsPageAndTurnsVisited) {
  const CLinkItem* link = list_.GetCellItem(0, 1);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(list_.TextColourOf(*link), RGB(0, 0, 255));
  Activate(1, RowMiddle(0));
  EXPECT_NE(DebugLog().find("ShellExecute open http://192.168.1.10"), std::string::npos);
  EXPECT_EQ(list_.TextColourOf(*link), RGB(128, 0, 128));
  EXPECT_EQ(SendMessageW(list_.m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x64);
}

TEST_F(ListCtrlLinkTest, PlainCellsAndPointsBelowTheRowsOpenNothing) {
  const CLinkItem* plain = list_.GetCellItem(1, 1);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(list_.TextColourOf(*plain), RGB(0, 0, 0));
  Activate(1, RowMiddle(1));
  Activate(1, RowMiddle(1) + 100);  // no row there: row 0's link stays shut
  EXPECT_EQ(DebugLog().find("ShellExecute"), std::string::npos);
  EXPECT_FALSE(list_.GetCellItem(0, 1)->m_bVisited);
}

TEST_F(ListCtrlLinkTest, AReplacedCellItemIsFreed) {
  // Under the address sanitizer a replaced item that stayed allocated fails the run.
  for (int i = 0; i < 3; ++i) list_.SetLinkItemText(0, 1, u"192.168.1.11", u"http://192.168.1.11");
  // This stores the item the cell already holds. The read below expects that item to still be
  // alive, with the target set above.
  list_.SetCellItem(0, 1, list_.GetCellItem(0, 1));
  EXPECT_EQ(list_.GetCellItem(0, 1)->m_target, u"http://192.168.1.11");
}

}  // namespace
