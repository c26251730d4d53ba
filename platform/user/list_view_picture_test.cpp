// The list view's cells as a person sees them: a text too wide for its
// column ends in an ellipsis inside the column, as the system's list does.
#include <gtest/gtest.h>

#include "platform/testing/temp_machine.h"
#include "platform/user/controls.h"
#include "platform/user/list_view.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

using testing::LooksAsExpected;

// Each test runs on the fixture's machine, whose root window is the backdrop the drawn list is
// compared against.
class ListViewPicture : public korla::testing::MachineTest {};

TEST_F(ListViewPicture, ATextTooWideForItsColumnEndsInAnEllipsis) {
  // A popup 220 pixels wide, so the two columns of 110 and 100 pixels fit inside, while the long
  // name and the long address overflow their columns.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | WS_VISIBLE | WS_BORDER | LVS_REPORT, 0, 0,
                              220, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  const struct {
    const char16_t* title;
    int width;
  } columns[] = {{u"Printer", 110}, {u"Address", 100}};
  for (const auto& each : columns) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = each.width;
    column.pszText = const_cast<LPWSTR>(each.title);
    SendMessageW(list, LVM_INSERTCOLUMNW, 2, reinterpret_cast<LPARAM>(&column));  // each after the last
  }
  const struct {
    const char16_t* name;
    const char16_t* address;
  } rows[] = {{u"Office", u"192.168.1.20"}, {u"The printer on the second floor", u"fe80::1234:5678:9abc:def0"}};
  for (int i = 0; i < 2; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(rows[i].name);
    // The row is inserted with its column-0 text; the same LVITEMW is then reused for the cell in
    // column 1.
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(rows[i].address);
    // For LVM_SETITEMTEXTW the row travels in wParam, and the structure supplies only iSubItem and
    // the text.
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // Paints now so that the compared picture shows the drawn rows.
  UpdateWindow(list);
  EXPECT_TRUE(LooksAsExpected(list, machine_.root(), "list_view_ellipsis.png"));
  DestroyWindow(list);
}

}  // namespace
}  // namespace korla::user
