// The colour dialog run by this thread as a program runs it, and used by a
// person on another thread through the automation.
#include <array>
#include <string>

#include "platform/user/common_dialogs/common_dialog_test_support.h"
#include "platform/user/common_dialogs/common_dialogs.h"
#include "platform/user/common_dialogs/dialog_ids.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// Each test fills cc_ in SetUp, lets Person drive the dialog, and calls ChooseColorW itself on the
// test thread.
class ColorDialogTest : public CommonDialogTest {
 protected:
  // The call of an editor that lets the person change its text's colour:
  // full open, starting at the colour, the custom colours white but the first.
  void SetUp() override {
    custom_.fill(RGB(255, 255, 255));
    // Since kStart is also in slot 0, Init marks that slot as chosen, so the first Add writes over
    // it.
    custom_[0] = kStart;
    cc_.lStructSize = sizeof cc_;
    cc_.rgbResult = kStart;
    cc_.lpCustColors = custom_.data();
    cc_.Flags = CC_FULLOPEN | CC_RGBINIT;
  }

  static constexpr COLORREF kStart = RGB(12, 34, 56);
  std::array<COLORREF, 16> custom_{};
  CHOOSECOLORW cc_{};
};

std::u16string Text(HWND dialog, int id) { return automation::ReadControl(dialog, id)->text; }

// The edits of the dialog as "red green blue / hue sat lum".
std::u16string Edits(HWND dialog) {
  return Text(dialog, COLOR_RED) + u" " + Text(dialog, COLOR_GREEN) + u" " + Text(dialog, COLOR_BLUE) + u" / " +
         Text(dialog, COLOR_HUE) + u" " + Text(dialog, COLOR_SAT) + u" " + Text(dialog, COLOR_LUM);
}

// Clicks the first swatch of a swatch grid, near its top-left corner.
bool ClickFirstSwatch(HWND dialog, int grid) {
  RECT r = automation::ReadControl(dialog, grid)->rect;
  return automation::ClickAt(dialog, POINT{r.left + 4, r.top + 4});
}

void SetRgb(HWND dialog, const char16_t* red, const char16_t* green, const char16_t* blue) {
  EXPECT_TRUE(automation::SetText(dialog, COLOR_RED, red));
  EXPECT_TRUE(automation::SetText(dialog, COLOR_GREEN, green));
  EXPECT_TRUE(automation::SetText(dialog, COLOR_BLUE, blue));
}

TEST_F(ColorDialogTest, TheEditsDefineTheColourOkGives) {
  cc_.hwndOwner = Owner();
  Person([owner = Owner()] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Color");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(owner));
    // Both edit groups are written at the start; the second half is what ToHls gives for kStart.
    EXPECT_EQ(Edits(dialog), u"12 34 56 / 140 155 32") << "CC_RGBINIT starts at rgbResult";
    EXPECT_TRUE(automation::ReadControl(dialog, COLOR_RED)->visible) << "CC_FULLOPEN";
    EXPECT_FALSE(automation::ReadControl(dialog, COLOR_MIX)->enabled);
    SetRgb(dialog, u"10", u"20", u"30");
    // Each SetText sends EN_CHANGE, so the colour follows every edit. Typing red, green and blue
    // rewrites only the hue, saturation and luminance edits.
    EXPECT_EQ(Edits(dialog), u"10 20 30 / 140 120 19");
    EXPECT_TRUE(automation::SetText(dialog, COLOR_HUE, u"80"));
    EXPECT_TRUE(automation::SetText(dialog, COLOR_SAT, u"240"));
    EXPECT_TRUE(automation::SetText(dialog, COLOR_LUM, u"120"));
    EXPECT_EQ(Edits(dialog), u"0 255 0 / 80 240 120") << "hue, saturation and luminance give red, green and blue";
    EXPECT_TRUE(automation::SetText(dialog, COLOR_BLUE, u"300"));
    // ReadEdit rewrites the blue edit to 255, and hue, saturation and luminance follow the
    // corrected colour.
    EXPECT_EQ(Edits(dialog), u"0 255 255 / 120 240 120") << "a number above 255 becomes 255";
    SetRgb(dialog, u"200", u"100", u"50");
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  ASSERT_TRUE(ChooseColorW(&cc_));
  EXPECT_EQ(cc_.rgbResult, RGB(200, 100, 50));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_TRUE(IsWindowEnabled(Owner()));
}

TEST_F(ColorDialogTest, CancelLeavesTheResultAndTheDialogOpensFullyOnRequest) {
  // Without CC_FULLOPEN, Init collapses the dialog and hides the right part.
  cc_.Flags = CC_RGBINIT;
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Color");
    ASSERT_NE(dialog, nullptr);
    RECT narrow{};
    GetWindowRect(dialog, &narrow);
    EXPECT_FALSE(automation::ReadControl(dialog, COLOR_RED)->visible) << "the right part waits for Define Custom Colors";
    EXPECT_TRUE(automation::Click(dialog, COLOR_MIX));
    RECT wide{};
    GetWindowRect(dialog, &wide);
    // Expand adds back exactly the width Collapse took.
    EXPECT_GT(wide.right - wide.left, narrow.right - narrow.left);
    EXPECT_TRUE(automation::ReadControl(dialog, COLOR_RED)->visible);
    EXPECT_FALSE(automation::ReadControl(dialog, COLOR_MIX)->enabled);
    SetRgb(dialog, u"1", u"2", u"3");
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_FALSE(ChooseColorW(&cc_));
  // rgbResult was kStart from SetUp, and Cancel doesn't write it.
  EXPECT_EQ(cc_.rgbResult, kStart);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  WaitForPerson();

  // Neither CC_RGBINIT nor CC_FULLOPEN: the dialog starts at black, collapsed, with Define
  // disabled.
  cc_.Flags = CC_PREVENTFULLOPEN;
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Color");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(automation::ReadControl(dialog, COLOR_MIX)->enabled);
    EXPECT_EQ(Text(dialog, COLOR_RED), u"0") << "without CC_RGBINIT the dialog starts at black";
    EXPECT_TRUE(ClickFirstSwatch(dialog, COLOR_BOX1));  // the first basic colour
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  EXPECT_TRUE(ChooseColorW(&cc_));
  // kBasicColors[0], the colour of the cell the click landed in.
  EXPECT_EQ(cc_.rgbResult, RGB(255, 128, 128));
}

TEST_F(ColorDialogTest, ColoursAddedToTheCustomColoursAreWrittenBack) {
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Color");
    ASSERT_NE(dialog, nullptr);
    SetRgb(dialog, u"10", u"20", u"30");
    EXPECT_TRUE(automation::Click(dialog, COLOR_ADD));  // into the custom colour chosen: the first, the starting colour
    SetRgb(dialog, u"40", u"50", u"60");
    EXPECT_TRUE(automation::Click(dialog, COLOR_ADD));  // then into the next
    EXPECT_TRUE(ClickFirstSwatch(dialog, COLOR_CUSTOM1));
    // substr(0, 8) keeps only the red, green and blue part.
    EXPECT_EQ(Edits(dialog).substr(0, 8), u"10 20 30") << "choosing a custom colour makes it current";
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_FALSE(ChooseColorW(&cc_));
  // Add writes straight into lpCustColors, so the values are there after Cancel.
  EXPECT_EQ(custom_[0], RGB(10, 20, 30));
  EXPECT_EQ(custom_[1], RGB(40, 50, 60));
  // Slot 2 was never reached and keeps SetUp's white.
  EXPECT_EQ(custom_[2], RGB(255, 255, 255));
  EXPECT_EQ(cc_.rgbResult, kStart) << "cancel leaves the result; the custom colours keep what was added";
}

TEST_F(ColorDialogTest, ABadStructure) {
  // None of these sizes equals sizeof(CHOOSECOLORW), so each call is refused with CDERR_STRUCTSIZE
  // before any dialog is made.
  for (DWORD size : {0u, 36u, 71u, 73u}) {
    cc_.lStructSize = size;
    EXPECT_FALSE(ChooseColorW(&cc_));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE)) << size;
  }
  // A null pointer fails before any window exists; FindWindowW then confirms that none of these
  // calls left a dialog behind.
  EXPECT_FALSE(ChooseColorW(nullptr));
  EXPECT_EQ(FindWindowW(WC_DIALOG, nullptr), nullptr);
}

TEST_F(ColorDialogTest, APictureOfTheDialog) {
  cc_.rgbResult = RGB(255, 0, 0);
  // CC_SHOWHELP keeps the Help button in the picture.
  cc_.Flags |= CC_SHOWHELP;
  Person([root = machine_.root()] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Color");
    ASSERT_NE(dialog, nullptr);
    // The dialog, fully open with red as the current colour, is compared with the stored picture.
    EXPECT_TRUE(LooksAsExpected(dialog, root, "color_dialog.png"));
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_FALSE(ChooseColorW(&cc_));
}

}  // namespace
}  // namespace korla::user::testing
