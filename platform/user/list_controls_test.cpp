// List boxes and combo boxes in a dialog, chosen from as a person would.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/list_controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

std::vector<int> notifications;
LRESULT chosenData = 0;

INT_PTR CALLBACK ListsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* paper : {u"Letter", u"A4", u"Legal"}) {
      auto index = SendDlgItemMessageW(dialog, 3001, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
      SendDlgItemMessageW(dialog, 3001, CB_SETITEMDATA, static_cast<WPARAM>(index), paper[1]);
    }
    SendDlgItemMessageW(dialog, 3001, CB_SETCURSEL, 0, 0);
    for (const char16_t* item : {u"One", u"Two"}) SendDlgItemMessageW(dialog, 3002, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == 3001 || LOWORD(wParam) == 3002) {
    if (HIWORD(wParam) != CBN_SETFOCUS && HIWORD(wParam) != CBN_KILLFOCUS) notifications.push_back(LOWORD(wParam) * 10 + HIWORD(wParam));
    if (LOWORD(wParam) == 3001 && HIWORD(wParam) == CBN_SELCHANGE) {
      auto index = SendDlgItemMessageW(dialog, 3001, CB_GETCURSEL, 0, 0);
      chosenData = SendDlgItemMessageW(dialog, 3001, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    }
  }
  if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
  return TRUE;
}

class ListControlsTest : public korla::testing::MachineTest {};

TEST_F(ListControlsTest, ItemsAreSortedFoundAndChosen) {
  notifications.clear();
  std::thread person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Lists");
    ASSERT_NE(dialog, nullptr);
    auto combo = automation::ReadControl(dialog, 3001);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->items, (std::vector<std::u16string>{u"A4", u"Legal", u"Letter"}));
    EXPECT_EQ(combo->selection, 0);
    EXPECT_EQ(combo->text, u"A4");
    EXPECT_EQ(SendMessageW(combo->handle, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"legal")), 1);
    EXPECT_EQ(SendMessageW(combo->handle, CB_FINDSTRING, 1, reinterpret_cast<LPARAM>(u"Le")), 2) << "searches after the start";
    EXPECT_EQ(SendMessageW(combo->handle, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Le")), CB_ERR);
    EXPECT_EQ(SendMessageW(combo->handle, CB_GETLBTEXTLEN, 7, 0), CB_ERR);

    EXPECT_TRUE(automation::ChooseItem(dialog, 3001, u"Letter"));
    EXPECT_EQ(automation::ReadControl(dialog, 3001)->text, u"Letter");
    EXPECT_FALSE(automation::ChooseItem(dialog, 3001, u"Tabloid"));
    EXPECT_TRUE(automation::ChooseItem(dialog, 3002, u"Two"));
    EXPECT_EQ(automation::ReadControl(dialog, 3002)->selection, 1);
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(103), nullptr, ListsProc, 0), IDOK);
  person.join();
  EXPECT_EQ(notifications, (std::vector<int>{30010 + CBN_DROPDOWN, 30010 + CBN_SELCHANGE, 30010 + CBN_SELENDOK,
                                             30010 + CBN_CLOSEUP, 30020 + LBN_SELCHANGE}));
  EXPECT_EQ(chosenData, u'e');
}

TEST_F(ListControlsTest, AListBoxAnswersClicksAndDoubleClicksOnItsItems) {
  notifications.clear();
  std::thread person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Lists");
    ASSERT_NE(dialog, nullptr);
    auto list = automation::ReadControl(dialog, 3002);
    ASSERT_TRUE(list);
    auto height = static_cast<LONG>(SendMessageW(list->handle, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    auto item = [&](int index) { return POINT{list->rect.left + 10, list->rect.top + index * height + height / 2}; };
    struct Step {
      int item;  // 2: below the items
      bool twice;
      int selection;
      std::vector<int> heard;
    } steps[] = {
        {1, false, 1, {LBN_SELCHANGE}},
        {1, false, 1, {LBN_SELCHANGE}},  // told at every click, also of the item already chosen
        {0, true, 0, {LBN_SELCHANGE, LBN_DBLCLK}},
        {2, false, 0, {}},
        {2, true, 0, {}},
    };
    for (const Step& s : steps) {
      notifications.clear();
      EXPECT_TRUE(s.twice ? automation::DoubleClickAt(dialog, item(s.item)) : automation::ClickAt(dialog, item(s.item)));
      std::vector<int> heard;
      for (int n : notifications) heard.push_back(n - 30020);
      EXPECT_EQ(heard, s.heard) << s.item << " " << s.twice;
      EXPECT_EQ(automation::ReadControl(dialog, 3002)->selection, s.selection);
    }
    EXPECT_TRUE(automation::ReadControl(dialog, 3002)->focused);
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(103), nullptr, ListsProc, 0), IDOK);
  person.join();
}

TEST_F(ListControlsTest, AnOwnerDrawnListBoxWithoutStringsSelectsByData) {
  // Its items are the program's records: the data, not text, is what it searches by.
  const char16_t* records[] = {u"Letter", u"A4", u"Legal"};
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP | LBS_OWNERDRAWFIXED, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (const char16_t* record : records) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record));
  auto data = [&](int i) { return reinterpret_cast<LPARAM>(records[i]); };
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), data(2)), 2);
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), data(1)), 1);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, 1, data(0)), 0) << "the search wraps past the end";
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Tabloid")), LB_ERR)
      << "data no item has";
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0) << "the choice stays";
  DestroyWindow(list);
}

}  // namespace
}  // namespace korla::user::testing
