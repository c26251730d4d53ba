// The advanced options dialog of the layout page, driven from another thread
// as a person would.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/user/automation.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;

class AdvancedDialogTest : public OfficeSheetTest {
 protected:
  // Opens the dialog from the layout page; the person works it until it ends.
  LONG Prompt(const DriverDevmode& input, DriverDevmode& out, const std::function<void(HWND)>& person) {
    return PromptSheet(u"Office", input, out, u"Layout", [&](HWND sheet) {
      std::thread open([sheet] { EXPECT_TRUE(automation::Click(sheet, 1413)); });
      HWND dialog = automation::WaitForWindow(nullptr, u"Advanced Options");
      if (dialog && automation::Settle(dialog)) person(dialog);
      open.join();
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
  }
};

TEST_F(AdvancedDialogTest, TonerSavingAndNegativePrintingExcludeEachOther) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND dialog) {
    EXPECT_TRUE(automation::ReadControl(dialog, 1394)->enabled);
    EXPECT_FALSE(automation::ReadControl(dialog, 1448)->visible);
    SavePage(dialog, "advanced_options_enus.png");
    EXPECT_TRUE(automation::Click(dialog, 1414));
    EXPECT_FALSE(automation::ReadControl(dialog, 1394)->enabled);
    EXPECT_FALSE(automation::ReadControl(dialog, 1438)->enabled) << "toner saving prints at the lightest density";
    EXPECT_EQ(automation::ReadControl(dialog, 1438)->position, 0);
    EXPECT_EQ(automation::ReadToolTip(dialog, 1448), u"Negative printing is not available with toner saving.");
    EXPECT_TRUE(automation::Click(dialog, 1414));
    EXPECT_TRUE(automation::Click(dialog, 1394));
    EXPECT_FALSE(automation::ReadControl(dialog, 1414)->enabled);
    EXPECT_EQ(automation::ReadToolTip(dialog, 1449), u"Toner saving is not available with negative printing.");
    EXPECT_TRUE(automation::Click(dialog, 1416));
    SavePage(dialog, "advanced_options_negative_mirror_enus.png");
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(out.Private.Negative, 1);
  EXPECT_EQ(out.Private.TonerSavingMode, 0);
  EXPECT_EQ(out.Private.Mirror, 1);
  EXPECT_EQ(out.Private.Rotate180, 0);
  EXPECT_EQ(out.Private.Thickness, 1);
}

// Several pages a sheet lock negative printing; a record with both toner
// saving and negative printing keeps toner saving, as the dialog shows.
TEST_F(AdvancedDialogTest, TheLayoutAndTonerSavingLockNegativePrinting) {
  struct Case {
    SHORT multipleUp, zoom, toner, negative;
    const char16_t* tip;
    SHORT negativeOut, tonerOut;
  };
  const Case cases[] = {
      {4, 100, 0, 0, u"Negative printing is not available with several pages per sheet.", 0, 0},
      {1, 150, 0, 0, u"Negative printing is not available with zoom.", 0, 0},
      {1, 100, 1, 1, u"Negative printing is not available with toner saving.", 0, 1},
  };
  for (const Case& c : cases) {
    DriverDevmode input = Defaults();
    input.Private.MultipleUp = c.multipleUp;
    input.Private.Zoom = c.zoom;
    input.Private.TonerSavingMode = c.toner;
    input.Private.Negative = c.negative;
    DriverDevmode out{};
    Prompt(input, out, [&](HWND dialog) {
      EXPECT_FALSE(automation::ReadControl(dialog, 1394)->enabled) << c.multipleUp;
      EXPECT_EQ(automation::ReadControl(dialog, 1394)->check, BST_UNCHECKED);
      EXPECT_TRUE(automation::ReadControl(dialog, 1448)->visible);
      EXPECT_EQ(automation::ReadToolTip(dialog, 1448), c.tip);
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_EQ(out.Private.Negative, c.negativeOut) << c.multipleUp << " " << c.zoom;
    EXPECT_EQ(out.Private.TonerSavingMode, c.tonerOut) << c.multipleUp << " " << c.zoom;
  }
}

}  // namespace
}  // namespace korla::ui::testing
