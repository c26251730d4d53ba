// The link text opens its target only for a click on its text, which it
// can measure once it has painted with its font.
#include "SM/ShowDlg/hyperlink_static.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/testing/temp_machine.h"

namespace korla::showdlg {
namespace {

class HyperlinkStaticTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    parent_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr, nullptr,
                              nullptr);
    SendMessageW(parent_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    HWND control = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 380, 30, parent_, nullptr, nullptr,
                                   nullptr);
    ASSERT_TRUE(link_.SubclassWindow(control));
  }
  void TearDown() override { DestroyWindow(parent_); }

  // How often the shell was asked to open the target so far.
  static int Opened() {
    std::ifstream in(korla::machine::DebugLogPath());
    std::stringstream all;
    all << in.rdbuf();
    const std::string log = all.str(), line = "ShellExecute open https://example.com/";
    int count = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  }
  void ClickAt(int x, int y) {
    SendMessageW(link_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
    SendMessageW(link_.m_hWnd, WM_LBUTTONUP, 0, MAKELONG(x, y));
  }

  HWND parent_ = nullptr;
  CHyperlinkStatic link_;
};

TEST_F(HyperlinkStaticTest, OpensItsTargetForAClickOnItsTextAfterItsFirstPaint) {
  EXPECT_NE(GetWindowLongW(link_.m_hWnd, GWL_STYLE) & SS_NOTIFY, 0);
  link_.SetLink(u"Site", u"https://example.com/");
  ClickAt(2, 2);
  EXPECT_EQ(Opened(), 0);  // no font yet, so nothing measured

  UpdateWindow(link_.m_hWnd);
  ClickAt(2, 2);
  EXPECT_EQ(Opened(), 1);
  ClickAt(300, 2);  // past the end of "Site"
  ClickAt(2, 28);   // below it
  EXPECT_EQ(Opened(), 1);

  // A longer text is measured anew.
  link_.SetLink(u"A much longer text for the same site", u"https://example.com/");
  ClickAt(150, 2);
  EXPECT_EQ(Opened(), 2);
}

}  // namespace
}  // namespace korla::showdlg
