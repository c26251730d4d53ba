// Progress bar, track bar and up-down control: positions, ranges and what
// they tell their parent; the initialisation of the common controls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/common_controls.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

class NumericControlsTest : public korla::testing::MachineTest {
 protected:
  // Every control is made as a child of this window, which the tests read notifications from.
  void SetUp() override { parent_ = MakeWindow(u"Parent"); }
  void TearDown() override { DestroyWindow(parent_); }
  HWND Child(LPCWSTR className, DWORD style, int id) {
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent_,
                           reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  }
  HWND parent_ = nullptr;
};

TEST_F(NumericControlsTest, AProgressBarStepsAndStartsOverPastItsEnd) {
  HWND bar = Child(PROGRESS_CLASSW, 0, 1);
  SendMessageW(bar, PBM_SETRANGE32, 0, 100);
  SendMessageW(bar, PBM_SETSTEP, 30, 0);
  std::vector<LRESULT> positions;
  for (int i = 0; i < 4; ++i) {
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    positions.push_back(SendMessageW(bar, PBM_GETPOS, 0, 0));
  }
  // Steps of 30 over 0 to 100 give 30, 60 and 90. The fourth would reach 120, past the end, and
  // the bar shows 20, which is 120 minus the range of 100.
  EXPECT_EQ(positions, (std::vector<LRESULT>{30, 60, 90, 20}));
  // PBM_SETPOS returns the previous position, 20. The 150 itself is clamped to the top of the
  // range.
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 150, 0), 20);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 100) << "kept in the range";
}

TEST_F(NumericControlsTest, ATrackBarMovesWithTheKeysAndTellsItsParent) {
  HWND bar = Child(TRACKBAR_CLASSW, 0, 2);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  SendMessageW(bar, TBM_SETPOS, TRUE, 5);
  // Drops earlier messages, so only the key's notifications are checked.
  TakeReceived();
  SendMessageW(bar, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 6);
  std::vector<WORD> codes;
  for (const auto& r : TakeReceivedOf(parent_, WM_HSCROLL)) codes.push_back(LOWORD(r.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{TB_LINEDOWN, TB_ENDTRACK}));
  // End jumps to the top of the range, 10. A later TBM_SETPOS of 99 is clamped to that same 10.
  SendMessageW(bar, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 10);
  SendMessageW(bar, TBM_SETPOS, TRUE, 99);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 10);
}

TEST_F(NumericControlsTest, ATrackBarPagesTowardsAClickAndFollowsItsDraggedThumb) {
  ShowWindow(parent_, SW_SHOWNORMAL);
  HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 116, 30, parent_,
                             reinterpret_cast<HMENU>(static_cast<LONG_PTR>(3)), nullptr, nullptr);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  SendMessageW(bar, TBM_SETPAGESIZE, 0, 4);
  SendMessageW(bar, TBM_SETPOS, TRUE, 5);  // the channel runs from x 8 to 108: the thumb stands at 58
  // Collects the WM_HSCROLL codes and positions the parent received, clearing them so each check
  // sees only the latest action.
  auto told = [this] {
    std::vector<std::pair<WORD, WORD>> codes;
    for (const auto& r : TakeReceivedOf(parent_, WM_HSCROLL)) codes.emplace_back(LOWORD(r.wParam), HIWORD(r.wParam));
    return codes;
  };
  POINT origin{0, 0};
  MapWindowPoints(bar, parent_, &origin, 1);
  // Maps a bar-relative x, at mid-height of the 30-pixel bar, into parent coordinates, which the
  // automation helpers click in.
  auto at = [origin](LONG x) { return POINT{origin.x + x, origin.y + 15}; };
  TakeReceived();
  // A click at 100, right of the thumb at 58, pages up by the page size of 4: 5 + 4 gives 9. The
  // click also moves focus to the bar.
  ASSERT_TRUE(automation::ClickAt(parent_, at(100)));
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 9);
  EXPECT_EQ(GetFocus(), bar);
  EXPECT_EQ(told(), (std::vector<std::pair<WORD, WORD>>{{TB_PAGEDOWN, 9}, {TB_ENDTRACK, 9}}));

  // Ten units over 100 pixels make 10 pixels per unit. Position 9 puts the thumb at 8 + 90 = 98,
  // and x 28 maps to (28 - 8) / 10 = 2.
  ASSERT_TRUE(automation::Drag(parent_, at(98), at(28)));  // from the thumb at 98 to position 2
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 2);
  auto codes = told();
  ASSERT_GE(codes.size(), 3u);
  // How many TB_THUMBTRACK codes arrive depends on the drag's steps, so only the final two codes
  // are pinned.
  for (std::size_t i = 0; i + 2 < codes.size(); ++i) EXPECT_EQ(codes[i].first, TB_THUMBTRACK);
  EXPECT_EQ(codes[codes.size() - 2], (std::pair<WORD, WORD>{TB_THUMBPOSITION, 2}));
  EXPECT_EQ(codes.back(), (std::pair<WORD, WORD>{TB_ENDTRACK, 2}));
}

// Shared with SpinParent: every UDN_DELTAPOS delta is appended here, and `refuse` is its return
// value, where nonzero stops the change.
std::vector<int> deltas;
bool refuse = false;

LRESULT CALLBACK SpinParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == UDN_DELTAPOS) {
    deltas.push_back(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    return refuse;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(NumericControlsTest, AnUpDownControlAsksItsParentAndShowsItsPositionInItsBuddy) {
  // Each up-down test swaps in SpinParent and puts the class procedure back at its end.
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpinParent));
  HWND buddy = Child(u"Edit", 0, 3);
  // UDS_AUTOBUDDY takes the edit created just before as the buddy, and UDS_SETBUDDYINT writes each
  // position into it as text.
  HWND spin = Child(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_SETBUDDYINT, 4);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), buddy);
  SendMessageW(spin, UDM_SETPOS32, 0, 5);
  WCHAR text[16];
  GetWindowTextW(buddy, text, 16);
  EXPECT_EQ(std::u16string(text), u"5");

  deltas.clear();
  refuse = false;
  // With the default range running from 100 down to 0, the up arrow lowers 5 to 4 and reports -1.
  // After the range becomes 1 to 999, it raises 4 to 5 with +1. The refused down arrow still
  // reports -1 but leaves 5, and the buddy text with it.
  SendMessageW(spin, WM_LBUTTONDOWN, 0, MAKELONG(5, 1));  // the up arrow
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 4) << "the default range runs from 100 down to 0";
  SendMessageW(spin, UDM_SETRANGE32, 1, 999);
  SendMessageW(spin, WM_LBUTTONDOWN, 0, MAKELONG(5, 1));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 5);
  refuse = true;
  SendMessageW(spin, WM_LBUTTONDOWN, 0, MAKELONG(5, 18));  // the down arrow, refused
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 5);
  EXPECT_EQ(deltas, (std::vector<int>{-1, 1, -1}));
  GetWindowTextW(buddy, text, 16);
  EXPECT_EQ(std::u16string(text), u"5");
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, GetClassLongPtrW(parent_, GCLP_WNDPROC));
}

TEST_F(NumericControlsTest, AnUpDownControlStepsByItsAccelerationTable) {
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpinParent));
  HWND spin = Child(UPDOWN_CLASSW, 0, 4);
  UDACCEL table[4] = {};
  // The default table holds 3 entries; the third, after 5 seconds, steps by 20.
  EXPECT_EQ(SendMessageW(spin, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(table)), 3);
  EXPECT_EQ(table[0].nInc, 1u) << "a press steps by one at first";
  EXPECT_EQ(table[2].nSec, 5u);
  EXPECT_EQ(table[2].nInc, 20u);

  const UDACCEL never[] = {{200, 1}};  // one step of 1, so the control never speeds up
  EXPECT_TRUE(SendMessageW(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(never)));
  // A count of 0 or a null table fails and keeps the table set before, as the read below shows.
  EXPECT_FALSE(SendMessageW(spin, UDM_SETACCEL, 0, reinterpret_cast<LPARAM>(never)));
  EXPECT_FALSE(SendMessageW(spin, UDM_SETACCEL, 1, 0));
  UDACCEL read[2] = {};
  // Returns the number of entries held, copying up to the count given.
  EXPECT_EQ(SendMessageW(spin, UDM_GETACCEL, 2, reinterpret_cast<LPARAM>(read)), 1);
  EXPECT_EQ(read[0].nSec, 200u);
  EXPECT_EQ(read[0].nInc, 1u);

  const UDACCEL five[] = {{0, 5}, {1, 50}};
  SendMessageW(spin, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(five));
  SendMessageW(spin, UDM_SETRANGE32, 0, 12);
  SendMessageW(spin, UDM_SETPOS32, 0, 3);
  deltas.clear();
  refuse = false;
  // Each press steps by the first entry's 5. 3 becomes 8, then 13 is clamped to 12, yet the delta
  // still reads 5. The down arrow then gives 12 - 5 = 7.
  for (int press = 0; press < 3; ++press) SendMessageW(spin, WM_LBUTTONDOWN, 0, MAKELONG(5, 1));  // the up arrow
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 12) << "the last step stops at the end of the range";
  SendMessageW(spin, WM_LBUTTONDOWN, 0, MAKELONG(5, 18));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 7);
  EXPECT_EQ(deltas, (std::vector<int>{5, 5, 5, -5}));
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, GetClassLongPtrW(parent_, GCLP_WNDPROC));
}

TEST_F(NumericControlsTest, InitCommonControlsExChecksTheStructureSize) {
  // INITCOMMONCONTROLSEX is two DWORDs, so only size 8 succeeds.
  for (DWORD size : {0u, 4u, 8u, 12u}) {
    INITCOMMONCONTROLSEX init{size, ICC_WIN95_CLASSES};
    EXPECT_EQ(InitCommonControlsEx(&init), size == sizeof(INITCOMMONCONTROLSEX)) << size;
  }
  INITCOMMONCONTROLSEX all{sizeof(INITCOMMONCONTROLSEX), 0x3FFF};
  EXPECT_TRUE(InitCommonControlsEx(&all));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  // After initialisation the tooltip class can be created.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent_, nullptr, nullptr, nullptr);
  EXPECT_NE(tip, nullptr);
  DestroyWindow(tip);
}

}  // namespace
}  // namespace korla::user::testing
