// The layout page of the document sheet: Defaults, the order list of two
// pages a sheet, the zoom kept as the scale on leaving, the poster refused
// with a watermark, and what negative printing and a zoom rule out, driven
// from another thread as a person would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "ui/dll/sheet_change_counter.h"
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
  struct Layout {
    SHORT pages, order, border, orientation, zoom, negative;
  };
  // The printer's defaults with this layout, the zoom also as the scale.
  DriverDevmode WithLayout(const Layout& layout) {
    DriverDevmode input = Defaults();
    input.Private.MultipleUp = layout.pages;
    input.Private.PageOrder = layout.order;
    input.Private.PageBorder = layout.border;
    input.Public.dmOrientation = layout.orientation;
    input.Private.Zoom = layout.zoom;
    input.Public.dmScale = layout.zoom;
    input.Private.Negative = layout.negative;
    return input;
  }
};

// Defaults give one page a portrait sheet at 100 % without a border.
TEST_F(LayoutPageTest, DefaultsGiveOnePortraitPageAt100) {
  struct Case {
    const char* what;
    Layout layout;
  };
  const Case cases[] = {
      {"4 pages a landscape sheet with a border", {4, 3, 1, DMORIENT_LANDSCAPE, 100, 0}},
      {"one page at 150 %", {1, 0, 0, DMORIENT_PORTRAIT, 150, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode out{};
    Prompt(WithLayout(c.layout), out, [](HWND sheet) {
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

// Going from tab to tab fills each page from the record and changes nothing:
// Apply stays off and the record comes back as it went in.
TEST_F(LayoutPageTest, VisitingThePagesLeavesApplyOff) {
  struct Case {
    const char* what;
    Layout layout;
  };
  const Case cases[] = {
      {"the defaults", {1, 0, 0, DMORIENT_PORTRAIT, 100, 0}},
      {"one page at 150 %", {1, 0, 0, DMORIENT_PORTRAIT, 150, 0}},
      {"4 pages a landscape sheet with a border", {4, 3, 1, DMORIENT_LANDSCAPE, 100, 0}},
      {"negative printing at 150 %, the zoom closed", {1, 0, 0, DMORIENT_PORTRAIT, 150, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode out{};
    PromptSheet(u"Office", WithLayout(c.layout), out, u"Basic", [](HWND sheet) {
      SheetChangeCounter counter(sheet);
      for (const char16_t* tab : {u"Layout", u"Paper/Quality", u"Watermark", u"Layout", u"Basic"})
        EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, tab));
      EXPECT_EQ(counter.changed(), 0);
      EXPECT_FALSE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Private.MultipleUp, c.layout.pages);
    EXPECT_EQ(out.Private.PageOrder, c.layout.order);
    EXPECT_EQ(out.Private.PageBorder, c.layout.border);
    EXPECT_EQ(out.Public.dmOrientation, c.layout.orientation);
    EXPECT_EQ(out.Private.Zoom, c.layout.zoom);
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

// Negative printing closes the zoom, which shows 100 and says why, and
// refuses several pages a sheet; one page is still taken.
TEST_F(LayoutPageTest, NegativePrintingClosesTheZoomAndRefusesSeveralPages) {
  struct Case {
    const char* what;
    SHORT pagesBefore;
    std::u16string_view tip;
  };
  const Case cases[] = {
      {"one page", 1, u"Zoom is not available with negative printing."},
      {"four pages set before", 4,
       u"Zoom is not available with negative printing. and Zoom is not available with several pages per sheet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode input = Defaults();
    input.Private.Negative = 1;
    input.Private.MultipleUp = c.pagesBefore;
    input.Private.Zoom = 150;
    input.Public.dmScale = 150;
    DriverDevmode out{};
    Prompt(input, out, [&c](HWND sheet) {
      const auto zoom = automation::ReadControl(sheet, 1025);
      EXPECT_FALSE(zoom->enabled);
      EXPECT_EQ(zoom->text, u"100");
      EXPECT_TRUE(automation::ReadControl(sheet, 1452)->visible);
      EXPECT_EQ(automation::ReadToolTip(sheet, 1452), c.tip);
      for (std::u16string_view several : {u"2 pages per sheet", u"9 pages per sheet"}) {
        const auto choose = [sheet, several] { EXPECT_TRUE(automation::ChooseItem(sheet, 1044, several)); };
        EXPECT_EQ(AnswerBoxOf(choose, u"Printing", IDOK), u"Negative printing cannot print several pages per sheet.");
      }
      EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"1 page per sheet"));
      EXPECT_FALSE(automation::ReadControl(sheet, 1025)->enabled) << "one page: the zoom stays closed";
      EXPECT_EQ(automation::ReadToolTip(sheet, 1452), u"Zoom is not available with negative printing.");
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Private.MultipleUp, 1);
  }
}

// A zoom other than 100 refuses several pages a sheet and the poster, each
// with its message, and keeps one page a sheet.
TEST_F(LayoutPageTest, AZoomRefusesSeveralPagesAndThePoster) {
  struct Case {
    std::u16string_view item, message;
  };
  const Case cases[] = {
      {u"Poster 2 x 2", u"Set the zoom to 100% before printing a poster."},
      {u"4 pages per sheet", u"Set the zoom to 100% before printing several pages per sheet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item.begin(), c.item.end()));
    DriverDevmode out{};
    Prompt(Defaults(), out, [&c](HWND sheet) {
      TypeOver(sheet, 1025, u"150");
      const auto choose = [sheet, &c] { EXPECT_TRUE(automation::ChooseItem(sheet, 1044, c.item)); };
      EXPECT_EQ(AnswerBoxOf(choose, u"Printing", IDOK), c.message);
      EXPECT_TRUE(automation::ReadControl(sheet, 1025)->enabled);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Private.MultipleUp, 1);
    EXPECT_EQ(out.Private.Zoom, 150);
  }
}

}  // namespace
}  // namespace korla::ui::testing
