// The list view: rows, columns and cells set and read through messages,
// sorted with a callback, clicked, drawn by its parent and read and chosen
// from through the automation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/header.h"
#include "platform/user/keyboard.h"
#include "platform/user/mouse.h"
#include "platform/user/list_view.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// One notification heard by ParentProc; the defaulted == lets whole sequences be compared at once.
struct Heard {
  UINT code;
  int item;
  int sub;
  UINT newState;
  UINT oldState;
  bool operator==(const Heard&) const = default;
};

// Globals, because the window procedure is a plain function with no way to reach the fixture;
// SetUp resets each of them before every test.
std::vector<Heard> heard;
std::vector<UINT> clickChanges;  // uChanged of NM_CLICK and LVN_ITEMACTIVATE: LVIF_STATE for a check box
// While true, ParentProc returns TRUE to LVN_ITEMCHANGING, which the list takes as a refusal and
// leaves the state unchanged.
bool refuseChanges = false;
std::vector<DWORD> drawStages;

// For custom draw it records the stage, asks for per-row notices at CDDS_PREPAINT and sets a text
// colour for each row; every other notification is logged through NMLISTVIEW's fields.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProcW(window, message, wParam, lParam);
  auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code == NM_CUSTOMDRAW) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    drawStages.push_back(draw->nmcd.dwDrawStage);
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) draw->clrText = 0x800080;
    return draw->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  }
  // NM_CLICK and LVN_ITEMACTIVATE arrive as NMITEMACTIVATE, whose leading fields match NMLISTVIEW,
  // so iItem, iSubItem and uChanged read correctly.
  auto* list = reinterpret_cast<const NMLISTVIEW*>(lParam);
  heard.push_back({header->code, list->iItem, list->iSubItem, list->uNewState, list->uOldState});
  if (header->code == NM_CLICK || header->code == LVN_ITEMACTIVATE) clickChanges.push_back(list->uChanged);
  return header->code == LVN_ITEMCHANGING && refuseChanges;
}

class ListViewTest : public korla::testing::MachineTest {
 protected:
  // Builds three 100-pixel columns, so column n spans x from 100n to 100n + 99, and three rows
  // whose item data is 100, 101 and 102.
  void SetUp() override {
    heard.clear();
    clickChanges.clear();
    drawStages.clear();
    refuseChanges = false;
    WNDCLASSW kind{};
    kind.lpfnWndProc = ParentProc;
    kind.lpszClassName = u"ListViewParent";
    RegisterClassW(&kind);
    parent_ = CreateWindowExW(0, u"ListViewParent", u"Printers", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0,
                            300, 200, parent_, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
    const char16_t* titles[] = {u"Name", u"Security", u"Signal"};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = 100;
      column.pszText = const_cast<LPWSTR>(titles[i]);
      SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    struct Network { const char16_t* name; const char16_t* security; const char16_t* signal; };
    Network networks[] = {{u"office", u"WEP", u"70%"}, {u"Attic", u"WPA/WPA2", u"100%"}, {u"cellar", u"None", u"8%"}};
    for (int i = 0; i < 3; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<LPWSTR>(networks[i].name);
      item.lParam = 100 + i;
      // The index the list returns is the one used for the cells, whatever position was asked for.
      int row = static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
      SetCell(row, 1, networks[i].security);
      SetCell(row, 2, networks[i].signal);
    }
    // Drops whatever notifications the setup itself caused, so each test sees only its own.
    heard.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }

  void SetCell(int row, int sub, const char16_t* text) {
    LVITEMW item{};
    item.iSubItem = sub;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  // The zeroed buffer makes a read that writes nothing come back as an empty string.
  std::u16string Cell(int row, int sub) {
    WCHAR buffer[64]{};
    LVITEMW item{};
    item.iSubItem = sub;
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  std::vector<std::u16string> Column(int sub) {
    std::vector<std::u16string> texts;
    // The count is read again on each pass, so the loop follows the list's current rows.
    for (int i = 0; i < SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0); ++i) texts.push_back(Cell(i, sub));
    return texts;
  }
  // Only the bits in mask change; the return is the message's success, FALSE when the parent
  // refuses.
  LRESULT SetState(int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    return SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  // left carries LVIR_BOUNDS in; x comes from the fixed 100-pixel columns, e.g. sub 2 gives 250,
  // and y is the middle of the row's bounds.
  POINT CellCentre(int row, int sub) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{sub * 100 + 50, (r.top + r.bottom) / 2};
  }
  // Sends the button message straight to the list with MK_LBUTTON plus any keys such as
  // MK_CONTROL; MAKELONG packs x low and y high.
  void Click(POINT at, UINT message = WM_LBUTTONDOWN, WPARAM keys = 0) {
    SendMessageW(list_, message, MK_LBUTTON | keys, MAKELONG(at.x, at.y));
  }
  // Starting from -1 searches from the first row; each reply is the next selected row after the
  // one given, until -1 ends the loop.
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int row = -1; (row = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0;)
      rows.push_back(row);
    return rows;
  }

  HWND parent_ = nullptr;
  HWND list_ = nullptr;
};

// Global, because the sort callback's third argument carries the column and not the window.
HWND sortedList = nullptr;

// Compares two rows by their item data as a caller does: finds each row by
// its data and reads its text in the column.
int CALLBACK CompareSignal(LPARAM a, LPARAM b, LPARAM column) {
  auto text = [column](LPARAM data) {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = data;
    // Finds the row holding this item data, searching from the start because wParam is -1.
    auto row = SendMessageW(sortedList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    WCHAR buffer[64]{};
    LVITEMW item{};
    item.iSubItem = static_cast<int>(column);
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendMessageW(sortedList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // std::stoi stops at the percent sign, so "70%" reads as 70.
    return std::stoi(korla::text::Utf16ToUtf8(buffer));
  };
  // Negative places a first: cellar against office gives 8 - 70 = -62, so cellar sorts before
  // office.
  return text(a) - text(b);
}

TEST_F(ListViewTest, RowsHoldCellsAndDataAndAreFoundAndSortedByACallback) {
  EXPECT_EQ(Column(1), (std::vector<std::u16string>{u"WEP", u"WPA/WPA2", u"None"}));
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3) << "the header shows the columns";
  WCHAR title[32]{};
  HDITEMW titleItem{};
  titleItem.mask = HDI_TEXT | HDI_WIDTH;
  titleItem.pszText = title;
  titleItem.cchTextMax = 32;
  SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&titleItem));
  EXPECT_EQ(std::u16string(title), u"Security");
  EXPECT_EQ(titleItem.cxy, 100);
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = 2;
  ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.lParam, 102);
  struct Case { UINT flags; const char16_t* text; LPARAM data; int start; LRESULT row; };
  // Whole-string finds ignore case ("ATTIC" is row 1) but need the full text ("att" fails);
  // LVFI_PARTIAL matches a prefix; a search from row 0 starts after it, so data 100 on row 0 is
  // not found.
  for (const Case& c : {Case{LVFI_STRING, u"ATTIC", 0, -1, 1}, Case{LVFI_STRING, u"att", 0, -1, -1},
                        Case{LVFI_PARTIAL | LVFI_STRING, u"CEL", 0, -1, 2}, Case{LVFI_PARAM, nullptr, 100, -1, 0},
                        Case{LVFI_PARAM, nullptr, 100, 0, -1}}) {
    LVFINDINFOW find{};
    find.flags = c.flags;
    find.psz = c.text;
    find.lParam = c.data;
    EXPECT_EQ(SendMessageW(list_, LVM_FINDITEMW, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&find)), c.row)
        << c.flags << " from " << c.start;
  }
  sortedList = list_;
  // wParam 2 reaches CompareSignal as its column, so rows sort by signal: 8%, 70%, 100%.
  EXPECT_TRUE(SendMessageW(list_, LVM_SORTITEMS, 2, reinterpret_cast<LPARAM>(&CompareSignal)));
  EXPECT_EQ(Column(0), (std::vector<std::u16string>{u"cellar", u"office", u"Attic"}));
  EXPECT_EQ(Column(2), (std::vector<std::u16string>{u"8%", u"70%", u"100%"})) << "cells move with their rows";
  EXPECT_TRUE(SendMessageW(list_, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(heard, (std::vector<Heard>{{LVN_DELETEITEM, 0, 0, 0, 0}}));
  // Row 5 is out of range with two rows left, so the delete fails and no notification follows.
  EXPECT_EQ(SendMessageW(list_, LVM_DELETEITEM, 5, 0), FALSE);
  LVITEMW badSub{};
  badSub.iSubItem = 1;
  EXPECT_EQ(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&badSub)), -1) << "rows are inserted by column 0";
}

TEST_F(ListViewTest, StateChangesAreAskedToldAndKeptToOneSelection) {
  EXPECT_TRUE(SetState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_TRUE(SetState(2, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 1) << "a single-selection list";
  EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_FOCUSED);
  // The first SetState sets both bits of row 1 (0 to 3); selecting row 2 first takes the selection
  // from row 1, which keeps its focus (3 to 1), then selects row 2.
  std::vector<Heard> expected{{LVN_ITEMCHANGING, 1, 0, 3, 0}, {LVN_ITEMCHANGED, 1, 0, 3, 0},
                              {LVN_ITEMCHANGING, 1, 0, 1, 3}, {LVN_ITEMCHANGED, 1, 0, 1, 3},
                              {LVN_ITEMCHANGING, 2, 0, 2, 0}, {LVN_ITEMCHANGED, 2, 0, 2, 0}};
  EXPECT_EQ(heard, expected);
  heard.clear();
  refuseChanges = true;
  // The parent refuses, so LVN_ITEMCHANGING is the last notice and no LVN_ITEMCHANGED follows.
  EXPECT_FALSE(SetState(0, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0) << "the parent refused";
  EXPECT_EQ(heard.back().code, LVN_ITEMCHANGING);
}

TEST_F(ListViewTest, ClicksSelectCheckActivateAndSortColumns) {
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
  // Turning on check boxes gives every row state image 1.
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1)) << "unchecked";
  LVHITTESTINFO hit{};
  hit.pt = CellCentre(1, 2);
  EXPECT_EQ(SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.iSubItem, 2);
  Click(CellCentre(1, 2));
  constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1), kChecked = INDEXTOSTATEIMAGEMASK(2);
  // With full-row select a click on cell (1, 2) selects and focuses row 1, then reports NM_CLICK
  // and, because of one-click activation, LVN_ITEMACTIVATE, both for sub-item 2.
  std::vector<Heard> expected{{LVN_ITEMCHANGING, 1, 0, kUnchecked | 3, kUnchecked},
                              {LVN_ITEMCHANGED, 1, 0, kUnchecked | 3, kUnchecked}, {NM_CLICK, 1, 2, 0, 0},
                              {LVN_ITEMACTIVATE, 1, 2, 0, 0}};
  EXPECT_EQ(heard, expected);
  heard.clear();
  EXPECT_EQ(std::exchange(clickChanges, {}), (std::vector<UINT>{0, 0}));
  POINT box = CellCentre(0, 0);
  // x = 6 lands on row 0's check box at the left of column 0, so the click toggles its state image
  // from 1 to 2 and also selects the row.
  box.x = 6;
  Click(box);
  EXPECT_EQ(std::exchange(clickChanges, {}), (std::vector<UINT>{LVIF_STATE, LVIF_STATE})) << "a click on the check box";
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), kChecked) << "checked";
  EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
  heard.clear();
  Click(CellCentre(0, 1), WM_LBUTTONDBLCLK);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  // x = 250 falls in the third column's title; the list passes on the header's HDN_ITEMCLICKW and
  // adds LVN_COLUMNCLICK with iItem -1.
  SendMessageW(header, WM_LBUTTONDOWN, 1, MAKELONG(250, 5));  // the title of the third column
  // y = 190 lies below the three rows: row 0 loses its selection but keeps the focus (3 to 1), and
  // NM_CLICK reports row -1.
  Click(POINT{250, 190});
  expected = {{NM_DBLCLK, 0, 1, 0, 0}, {HDN_ITEMCLICKW, 2, 0, 0, 0} /* the header's own, passed on */,
              {LVN_COLUMNCLICK, -1, 2, 0, 0}, {LVN_ITEMCHANGING, 0, 0, kChecked | 1, kChecked | 3},
              {LVN_ITEMCHANGED, 0, 0, kChecked | 1, kChecked | 3}, {NM_CLICK, -1, 0, 0, 0}};
  EXPECT_EQ(heard, expected) << "a click below the rows clears the selection and keeps the focus";
}

TEST_F(ListViewTest, CtrlAndShiftClicksSelectSeveralRowsUnlessSingleSelection) {
  struct Case {
    bool single;
    WPARAM keys;
    int row;  // -1: below the rows
    std::vector<int> selected;
    int focused;
  } cases[] = {
      {false, 0, 0, {0}, 0},
      {false, MK_CONTROL, 2, {0, 2}, 2},
      {false, MK_CONTROL, 0, {2}, 0},  // toggled off; the anchor moves to it all the same
      {false, MK_SHIFT, 2, {0, 1, 2}, 2},
      {false, 0, 1, {1}, 1},
      {false, MK_SHIFT, 0, {0, 1}, 0},
      {false, MK_SHIFT, 2, {1, 2}, 2},  // the anchor stays where the last click without Shift was
      {false, MK_CONTROL, -1, {1, 2}, 2},
      {false, 0, -1, {}, 2},
      {true, 0, 0, {0}, 0},
      {true, MK_CONTROL, 2, {2}, 2},
      {true, MK_SHIFT, 1, {1}, 1},
  };
  // The selection carries over from case to case, so each case starts from the rows the previous
  // one left; in a single-selection list Ctrl and Shift clicks act as plain clicks.
  for (const Case& c : cases) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(list_, GWL_STYLE));
    SetWindowLongW(list_, GWL_STYLE, static_cast<LONG>(c.single ? style | LVS_SINGLESEL : style & ~LVS_SINGLESEL));
    Click(c.row >= 0 ? CellCentre(c.row, 0) : POINT{50, 190}, WM_LBUTTONDOWN, c.keys);
    EXPECT_EQ(Selected(), c.selected) << c.single << " " << c.keys << " " << c.row;
    EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), c.focused) << c.keys << " " << c.row;
  }
}

TEST_F(ListViewTest, ACtrlClickTellsTheFocusLeavingThenTheRowJoining) {
  SetWindowLongW(list_, GWL_STYLE, GetWindowLongW(list_, GWL_STYLE) & ~LVS_SINGLESEL);
  Click(CellCentre(0, 0));
  heard.clear();
  Click(CellCentre(2, 1), WM_LBUTTONDOWN, MK_CONTROL);
  // A Ctrl click first moves the focus off row 0, which stays selected, then selects and focuses
  // row 2, and reports the click last.
  std::vector<Heard> expected{{LVN_ITEMCHANGING, 0, 0, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED},
                              {LVN_ITEMCHANGED, 0, 0, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED},
                              {LVN_ITEMCHANGING, 2, 0, LVIS_SELECTED | LVIS_FOCUSED, 0},
                              {LVN_ITEMCHANGED, 2, 0, LVIS_SELECTED | LVIS_FOCUSED, 0},
                              {NM_CLICK, 2, 1, 0, 0}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 2);
}

TEST_F(ListViewTest, TheAutomationReadsChecksAndCellsAndChoosesSeveralRows) {
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
  // State image 2 checks row 1, which the automation reports as BST_CHECKED.
  SetState(1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  PumpWhile([this] {
    HWND window = automation::WaitForWindow(u"ListViewParent", u"Printers");
    ASSERT_NE(window, nullptr);
    auto list = automation::ReadControl(window, 1000);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->checks, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}));
    EXPECT_EQ(list->cells, (std::vector<std::vector<std::u16string>>{
                               {u"office", u"WEP", u"70%"}, {u"Attic", u"WPA/WPA2", u"100%"}, {u"cellar", u"None", u"8%"}}));
    EXPECT_FALSE(automation::ChooseItems(window, 1000, {u"office", u"cellar"})) << "a list of single selection";
    SetWindowLongW(list_, GWL_STYLE, GetWindowLongW(list_, GWL_STYLE) & ~LVS_SINGLESEL);
    EXPECT_FALSE(automation::ChooseItems(window, 1000, {u"office", u"garage"}));
    // The order of the names does not matter: rows 0 and 2 end up selected, with selection 0.
    EXPECT_TRUE(automation::ChooseItems(window, 1000, {u"cellar", u"office"}));
    list = automation::ReadControl(window, 1000);
    EXPECT_EQ(list->selected, (std::vector<int>{0, 2}));
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(list->checks, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED})) << "the labels were clicked, not the boxes";
  });
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "Ctrl is let go";
}

TEST_F(ListViewTest, TheAutomationClicksRowsWithCtrlAndShiftHeld) {
  SetWindowLongW(list_, GWL_STYLE, GetWindowLongW(list_, GWL_STYLE) & ~LVS_SINGLESEL);
  PumpWhile([] {
    HWND window = automation::WaitForWindow(u"ListViewParent", u"Printers");
    ASSERT_NE(window, nullptr);
    struct Case {
      const char16_t* row;
      UINT held;
      std::vector<int> selected;
    } cases[] = {
        {u"office", 0, {0}},
        {u"cellar", automation::kControl, {0, 2}},
        {u"office", automation::kControl, {2}},
        {u"Attic", automation::kShift, {0, 1}},
        {u"cellar", automation::kShift | automation::kControl, {0, 1, 2}},
        {u"Attic", 0, {1}},
    };
    for (const auto& c : cases) {
      EXPECT_TRUE(automation::ClickItem(window, 1000, c.row, c.held));
      EXPECT_EQ(automation::ReadControl(window, 1000)->selected, c.selected) << c.held;
    }
    EXPECT_FALSE(automation::ClickItem(window, 1000, u"garage", automation::kControl));
  });
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "Ctrl is let go";
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "Shift is let go";
}

TEST_F(ListViewTest, TheAutomationReadsAndChoosesRowsAndTheParentDrawsThem) {
  PumpWhile([] {
    HWND window = automation::WaitForWindow(u"ListViewParent", u"Printers");
    ASSERT_NE(window, nullptr);
    auto list = automation::ReadControl(window, 1000);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items, (std::vector<std::u16string>{u"office", u"Attic", u"cellar"}));
    EXPECT_EQ(list->selection, -1);
    EXPECT_TRUE(automation::ChooseItem(window, 1000, u"cellar"));
    EXPECT_EQ(automation::ReadControl(window, 1000)->selection, 2);
    EXPECT_FALSE(automation::ChooseItem(window, 1000, u"garage"));
  });
  // ChooseItem clicks the row's column-0 cell, so the last notice is NM_CLICK for row 2, sub-item
  // 0.
  EXPECT_EQ(heard.back(), (Heard{NM_CLICK, 2, 0, 0, 0}));
  drawStages.clear();
  InvalidateRect(list_, nullptr, TRUE);
  UpdateWindow(list_);
  // One CDDS_PREPAINT, then one CDDS_ITEMPREPAINT per row because the parent asked for them; the
  // three rows give three.
  EXPECT_EQ(drawStages, (std::vector<DWORD>{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT}));
}

}  // namespace
}  // namespace korla::user::testing
