// The link control: its markup is parsed into links, and a click or Enter on
// a link tells the parent the link's index, id and URL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/syslink.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

struct Heard {
  UINT code;
  int link;
  std::u16string id;
  std::u16string url;
  bool operator==(const Heard&) const = default;
};

std::vector<Heard> heard;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProcW(window, message, wParam, lParam);
  auto* link = reinterpret_cast<const NMLINK*>(lParam);
  heard.push_back({link->hdr.code, link->item.iLink, link->item.szID, link->item.szUrl});
  return 0;
}

class SysLinkTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    heard.clear();
    WNDCLASSW kind{};
    kind.lpfnWndProc = ParentProc;
    kind.lpszClassName = u"LinkParent";
    RegisterClassW(&kind);
    parent_ = CreateWindowExW(0, u"LinkParent", u"Setup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr,
                              nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }
  HWND Link(LPCWSTR markup, int id, int y = 0) {
    return CreateWindowExW(0, WC_LINK, markup, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, y, 380, 20, parent_,
                           reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  }
  HWND parent_ = nullptr;
};

TEST_F(SysLinkTest, AClickOnALinkTellsItsIdAndUrlAndOpensNothing) {
  HWND link = Link(u"I agree to the <a id=\"licence\" href=\"licence.txt\">licence</a> and <A HREF='https://x/guide'>guide</A>", 1042);
  HWND plain = Link(u"<a href=\"never closed\">no link", 1043, 30);
  PumpWhile([] {
    HWND window = automation::WaitForWindow(u"LinkParent", u"Setup");
    EXPECT_TRUE(window && automation::Click(window, 1042));
    EXPECT_TRUE(window && automation::Click(window, 1043));
  });
  SendMessageW(link, WM_LBUTTONDOWN, 1, 0);  // on the plain words
  RECT second{};
  ASSERT_TRUE(SendMessageW(link, kLinkRectMessage, 1, reinterpret_cast<LPARAM>(&second)));
  SendMessageW(link, WM_LBUTTONDOWN, 1, MAKELONG(second.left + 1, second.top + 1));
  SendMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
  std::vector<Heard> expected{{NM_CLICK, 0, u"licence", u"licence.txt"}, {NM_CLICK, 1, u"", u"https://x/guide"},
                              {NM_RETURN, 0, u"licence", u"licence.txt"}};
  EXPECT_EQ(heard, expected) << "text that is not a link, and markup never closed, tell nothing";
  RECT none{};
  EXPECT_FALSE(SendMessageW(plain, kLinkRectMessage, 0, reinterpret_cast<LPARAM>(&none)));
  WCHAR text[32]{};
  GetWindowTextW(plain, text, 32);
  EXPECT_EQ(std::u16string(text), u"<a href=\"never closed\">no link");
}

TEST_F(SysLinkTest, TheHandShowsOverALinkAndTheArrowElsewhere) {
  HWND link = Link(u"Read the <a>guide</a>", 1044);
  RECT guide{};
  ASSERT_TRUE(SendMessageW(link, kLinkRectMessage, 0, reinterpret_cast<LPARAM>(&guide)));
  ASSERT_TRUE(automation::MoveMouse(link, POINT{guide.left + 2, guide.top + 2}));
  EXPECT_EQ(automation::ReadCursor(), LoadCursorW(nullptr, IDC_HAND));
  ASSERT_TRUE(automation::MoveMouse(link, POINT{1, 2}));  // on "Read"
  EXPECT_EQ(automation::ReadCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
}  // namespace korla::user::testing
