// The layout page of the document sheet: Defaults, the order list of two
// pages a sheet, the zoom kept as the scale on leaving, and the poster
// refused with a watermark, driven from another thread as a person would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;
using automation::testing::AnswerBoxOf;
using automation::testing::TypeOver;

class LayoutPageTest : public OfficeSheetTest {
 protected:
  LONG Prompt(const DriverDevmode& input, DriverDevmode& out, const std::function<void(HWND)>& person) {
    return PromptSheet(u"Office", input, out, u"Layout", person);
  }
};

// Defaults give one page a portrait sheet at 100 % without a border.
TEST_F(LayoutPageTest, DefaultsGiveOnePortraitPageAt100) {
  struct Case {
    const char* what;
    SHORT pages, order, border, orientation, zoom;
  };
  const Case cases[] = {
      {"4 pages a landscape sheet with a border", 4, 3, 1, DMORIENT_LANDSCAPE, 100},
      {"one page at 150 %", 1, 0, 0, DMORIENT_PORTRAIT, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode input = Defaults();
    input.Private.MultipleUp = c.pages;
    input.Private.PageOrder = c.order;
    input.Private.PageBorder = c.border;
    input.Public.dmOrientation = c.orientation;
    input.Private.Zoom = c.zoom;
    input.Public.dmScale = c.zoom;
    DriverDevmode out{};
    Prompt(input, out, [](HWND sheet) {
      EXPECT_TRUE(automation::Click(sheet, 1064));
      EXPECT_EQ(automation::ReadControl(sheet, 1044)->text, u"1 page per sheet");
      EXPECT_FALSE(automation::ReadControl(sheet, 1046)->enabled);
      EXPECT_FALSE(automation::ReadControl(sheet, 1393)->enabled);
      EXPECT_EQ(automation::ReadControl(sheet, 1393)->text, u"None");
      EXPECT_EQ(automation::ReadControl(sheet, 1125)->check, BST_CHECKED);
      EXPECT_EQ(automation::ReadControl(sheet, 1240)->check, BST_UNCHECKED);
      EXPECT_EQ(automation::ReadControl(sheet, 1025)->text, u"100");
      EXPECT_TRUE(automation::ReadControl(sheet, 1025)->enabled);
      EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Private.MultipleUp, 1);
    EXPECT_EQ(out.Private.PageOrder, 0);
    EXPECT_EQ(out.Private.PageBorder, 0);
    EXPECT_EQ(out.Public.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(out.Private.Zoom, 100);
    EXPECT_EQ(out.Public.dmScale, 100);
  }
}

// Two pages a sheet are ordered across a portrait sheet and down a
// landscape one: turning the sheet refills the list and starts at its first
// order.
TEST_F(LayoutPageTest, TurningTwoPagesASheetRefillsTheOrders) {
  const std::vector<std::u16string> across{u"Left to right", u"Right to left"}, down{u"Top to bottom", u"Bottom to top"};
  DriverDevmode out{};
  Prompt(Defaults(), out, [&](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"2 pages per sheet"));
    EXPECT_EQ(automation::ReadControl(sheet, 1046)->items, across);
    EXPECT_TRUE(automation::ChooseItem(sheet, 1046, u"Right to left"));
    EXPECT_TRUE(automation::Click(sheet, 1240));
    EXPECT_EQ(automation::ReadControl(sheet, 1046)->items, down);
    EXPECT_EQ(automation::ReadControl(sheet, 1046)->text, u"Top to bottom");
    SavePage(sheet, "layout_page_two_up_landscape_enus.png");
    EXPECT_TRUE(automation::Click(sheet, 1125));
    EXPECT_EQ(automation::ReadControl(sheet, 1046)->items, across);
    EXPECT_TRUE(automation::Click(sheet, 1240));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.MultipleUp, 2);
  EXPECT_EQ(out.Private.PageOrder, 0) << "the order chosen before the turn is gone";
  EXPECT_EQ(out.Public.dmOrientation, DMORIENT_LANDSCAPE);
}

// With ScaleFlag 2 the zoom in the edit is kept as ScaleRadio when the page
// is left; otherwise ScaleRadio stays.
TEST_F(LayoutPageTest, LeavingThePageKeepsTheZoomAsTheScaleWithScaleFlag2) {
  for (INT flag : {2, 0}) {
    SCOPED_TRACE(flag);
    DriverDevmode input = Defaults();
    input.Private.ScaleFlag = flag;
    input.Private.ScaleRadio = 100;
    DriverDevmode out{};
    Prompt(input, out, [](HWND sheet) {
      TypeOver(sheet, 1025, u"150");
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
      EXPECT_EQ(automation::ReadControl(sheet, IDC_TABCONTROL)->selection, 0) << "the page was left";
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Private.Zoom, 150);
    EXPECT_EQ(out.Private.ScaleRadio, flag == 2 ? 150 : 100);
  }
}

// A watermark rules out poster printing; without one the poster is taken.
TEST_F(LayoutPageTest, APosterIsRefusedWhileAWatermarkIsChosen) {
  for (bool watermark : {true, false}) {
    SCOPED_TRACE(watermark);
    DriverDevmode out{};
    PromptSheet(u"Office", Defaults(), out, u"Watermark", [watermark](HWND sheet) {
      if (watermark) {
        EXPECT_TRUE(automation::ChooseItem(sheet, 1145, u"Confidential"));
      }
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
      const auto choose = [sheet] { EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"Poster 2 x 2")); };
      if (watermark) {
        EXPECT_EQ(AnswerBoxOf(choose, u"Printing", IDOK), u"Poster printing cannot have a watermark.");
      } else {
        choose();
      }
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Private.MultipleUp, watermark ? 1 : 22);
    EXPECT_EQ(out.Private.Watermark.Index > 0, watermark);
  }
}

}  // namespace
}  // namespace korla::ui::testing
