// List boxes and combo boxes in a dialog, chosen from as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// Runs dialog `id` while a person acts on it, once it shows, from another
// thread; the dialog's result.
INT_PTR RunWithPerson(int id, const char16_t* title, DLGPROC procedure, const std::function<void(HWND dialog)>& steps) {
  std::thread person([&] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, title);
    ASSERT_NE(dialog, nullptr);
    steps(dialog);
  });
  INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(id), nullptr, procedure, 0);
  person.join();
  return result;
}

TEST_F(ListControlsTest, ItemsAreSortedFoundAndChosen) {
  notifications.clear();
  EXPECT_EQ(RunWithPerson(103, u"Lists", ListsProc, [](HWND dialog) {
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
  }), IDOK);
  EXPECT_EQ(notifications, (std::vector<int>{30010 + CBN_DROPDOWN, 30010 + CBN_SELCHANGE, 30010 + CBN_SELENDOK,
                                             30010 + CBN_CLOSEUP, 30020 + LBN_SELCHANGE}));
  EXPECT_EQ(chosenData, u'e');
}

TEST_F(ListControlsTest, AListBoxAnswersClicksAndDoubleClicksOnItsItems) {
  notifications.clear();
  EXPECT_EQ(RunWithPerson(103, u"Lists", ListsProc, [](HWND dialog) {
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
  }), IDOK);
}

std::vector<WORD> dropDownHeard;
INT_PTR CALLBACK DropDownProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* paper : {u"Letter", u"A4"}) SendDlgItemMessageW(dialog, 3101, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == 3101) dropDownHeard.push_back(HIWORD(wParam));
  if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
  return TRUE;
}

// The selection of a combo box's field: start and end.
std::pair<int, int> EditSelection(HWND combo) {
  DWORD start = 0, end = 0;
  LRESULT both = SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(both, MAKELONG(start, end));
  return {static_cast<int>(start), static_cast<int>(end)};
}

TEST_F(ListControlsTest, ADropDownsFieldIsAnEditThePersonTypesIn) {
  dropDownHeard.clear();
  EXPECT_EQ(RunWithPerson(108, u"Drop-down", DropDownProc, [](HWND dialog) {
    auto read = automation::ReadControl(dialog, 3101);
    HWND combo = read->handle;
    EXPECT_TRUE(read->focused) << "its field has the focus";
    EXPECT_EQ(SendMessageW(combo, CB_LIMITTEXT, 5, 0), TRUE);
    dropDownHeard.clear();
    POINT button{read->rect.right - 8, (read->rect.top + read->rect.bottom) / 2};
    EXPECT_TRUE(automation::ClickAt(dialog, button));  // opens the list
    EXPECT_TRUE(automation::ClickAt(dialog, button));  // closes it without a choice
    EXPECT_EQ(dropDownHeard, (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));

    // Typing: the limit holds, Backspace and Delete take a character each side of the caret.
    struct Step {
      std::function<bool()> act;
      std::u16string text;
      std::pair<int, int> selection;
      std::size_t changes;  // CBN_EDITCHANGE heard
    } steps[] = {
        {[&] { return automation::Type(dialog, u"Legal-A"); }, u"Legal", {5, 5}, 5},
        {[&] { return automation::PressKey(dialog, VK_BACK); }, u"Lega", {4, 4}, 1},
        {[&] { return automation::PressKey(dialog, VK_HOME); }, u"Lega", {0, 0}, 0},
        {[&] { return automation::PressKey(dialog, VK_DELETE); }, u"ega", {0, 0}, 1},
        {[&] { return SendMessageW(combo, CB_SETEDITSEL, 0, MAKELONG(1, 2)) == TRUE; }, u"ega", {1, 2}, 0},
        {[&] { return automation::Type(dialog, u"x"); }, u"exa", {2, 2}, 1},
        {[&] { return SendMessageW(combo, CB_SETEDITSEL, 0, MAKELONG(1, 0xFFFF)) == TRUE; }, u"exa", {1, 3}, 0},
        {[&] { return SendMessageW(combo, CB_SETEDITSEL, 0, MAKELONG(0xFFFF, 0)) == TRUE; }, u"exa", {3, 3}, 0},
        {[&] { return SendMessageW(combo, CB_SETCURSEL, 1, 0) == 1; }, u"A4", {0, 2}, 0},  // the program's choice
        {[&] { return SetWindowTextW(combo, u"Tabloid"); }, u"Tabloid", {0, 0}, 0},
    };
    for (const Step& s : steps) {
      dropDownHeard.clear();
      EXPECT_TRUE(s.act());
      auto read = automation::ReadControl(dialog, 3101);
      EXPECT_EQ(read->text, s.text);
      EXPECT_EQ(EditSelection(combo), s.selection) << std::string(s.text.begin(), s.text.end());
      EXPECT_EQ(std::count(dropDownHeard.begin(), dropDownHeard.end(), CBN_EDITCHANGE), static_cast<long>(s.changes))
          << std::string(s.text.begin(), s.text.end());
      EXPECT_EQ(std::count(dropDownHeard.begin(), dropDownHeard.end(), CBN_EDITUPDATE), static_cast<long>(s.changes));
    }

    // The list dropped and the focus gone on with Tab: the choice shown is to be forgotten.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    dropDownHeard.clear();
    EXPECT_TRUE(automation::PressKey(dialog, VK_TAB));
    EXPECT_TRUE(automation::ReadControl(dialog, IDOK)->focused) << "the next control after the combo box";
    EXPECT_EQ(dropDownHeard, (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  }), IDOK);
  HWND list = CreateWindowExW(0, u"ComboBox", u"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageW(list, CB_SETEDITSEL, 0, MAKELONG(0, 1)), CB_ERR) << "a drop-down list has no field to select in";
  EXPECT_EQ(SendMessageW(list, CB_GETEDITSEL, 0, 0), CB_ERR);
  DestroyWindow(list);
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
