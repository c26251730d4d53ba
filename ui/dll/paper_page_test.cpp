// The paper and quality page of the document sheet, shown through
// DocumentPropertiesW and driven from another thread as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/gdi/png.h"
#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "platform/user/picture_test_support.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;
using automation::testing::ClearThenType;

class PaperPageTest : public OfficeSheetTest {
 protected:
  // Shows the document sheet on its paper page while `person` works it.
  LONG Prompt(const DriverDevmode& input, DriverDevmode& out, const std::function<void(HWND)>& person) {
    return PromptSheet(u"Office", input, out, u"Paper/Quality", person);
  }
};

// The page's three pictures say what they show: the paper in its tray beside
// the paper's choices, a sheet going into the printer beside the feed
// direction, and the printer. Each is cut at its size from the middle of its
// control in a picture of the page and compared with the one kept.
TEST_F(PaperPageTest, ThePicturesShowThePaperTheFeedAndThePrinter) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    SavePage(sheet, "paper_page_pictures_enus.png");
    const auto shown = korla::user::testing::ReadPicture(std::filesystem::path(UI_PICTURES_DIR) / "paper_page_pictures_enus.png");
    ASSERT_FALSE(shown.pixels.empty());
    RECT frame{};
    POINT client{};
    ASSERT_TRUE(GetWindowRect(sheet, &frame) && ClientToScreen(sheet, &client));
    const struct {
      int control;
      const char* name;
      LONG width, height;
    } pictures[] = {{1315, "paper-page-paper.png", 72, 56}, {1318, "paper-page-feed.png", 72, 56},
                    {1387, "paper-page-printer.png", 46, 50}};
    for (const auto& p : pictures) {
      SCOPED_TRACE(p.name);
      const RECT control = automation::ReadControl(sheet, p.control)->rect;
      const LONG left = control.left + client.x - frame.left + (control.right - control.left - p.width) / 2;
      const LONG top = control.top + client.y - frame.top + (control.bottom - control.top - p.height) / 2;
      ASSERT_TRUE(left >= 0 && top >= 0 && left + p.width <= shown.width && top + p.height <= shown.height);
      auto cut = gdi::Surface::Make(p.width, p.height, 24, true);
      for (LONG y = 0; y < p.height; ++y)
        for (LONG x = 0; x < p.width; ++x) cut->SetRaw(x, y, cut->RawOf(shown.At(left + x, top + y)));
      const auto path = std::filesystem::path(UI_PICTURES_DIR) / p.name;
      ASSERT_TRUE(gdi::WritePng(*cut, path));
      EXPECT_TRUE(korla::user::testing::MatchesExpected(path, p.name));
    }
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

TEST_F(PaperPageTest, PaperSourceAndFeedDirectionFollowThePaper) {
  SetCountry(1);
  StoreCustomPaper(u"Sheet", 288, 4961, 7016);
  DriverDevmode out{};
  const LONG answer = Prompt(Defaults(), out, [](HWND sheet) {
    const auto papers = automation::ReadControl(sheet, 1404);
    ASSERT_EQ(papers->items.size(), 29u);
    EXPECT_EQ(papers->items[0], u"Letter");
    EXPECT_EQ(papers->items[28], u"Sheet(210.0 \u00D7 297.0 mm)");
    EXPECT_EQ(papers->text, u"Letter");
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Plain Paper");
    EXPECT_EQ(automation::ReadControl(sheet, 1393)->items,
              (std::vector<std::u16string>{u"Automatic", u"Manual Feed", u"Tray 1"}));
    EXPECT_FALSE(automation::ReadControl(sheet, 1125)->enabled) << "only A5 is fed long edge first";
    EXPECT_TRUE(automation::ReadControl(sheet, 1449)->visible);
    EXPECT_EQ(automation::ReadToolTip(sheet, 1449), u"Only A5 paper can be fed long edge first.");
    EXPECT_FALSE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
    SavePage(sheet, "paper_page_enus.png");

    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"Envelope DL"));
    const auto sources = automation::ReadControl(sheet, 1393);
    EXPECT_FALSE(sources->enabled);
    EXPECT_EQ(sources->text, u"Manual Feed");
    EXPECT_TRUE(automation::ReadControl(sheet, 1450)->visible);
    EXPECT_EQ(automation::ReadToolTip(sheet, 1450), u"This paper is fed by hand only.");
    EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);

    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"A5"));
    EXPECT_TRUE(automation::ReadControl(sheet, 1393)->enabled) << "A5 takes every source";
    EXPECT_FALSE(automation::ReadControl(sheet, 1450)->visible);
    EXPECT_TRUE(automation::ReadControl(sheet, 1125)->enabled);
    EXPECT_FALSE(automation::ReadControl(sheet, 1449)->visible);
    EXPECT_TRUE(automation::Click(sheet, 1125));
    EXPECT_EQ(automation::ReadControl(sheet, 1125)->check, BST_CHECKED);
    EXPECT_TRUE(automation::ChooseItem(sheet, 1393, u"Tray 1"));
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(out.Public.dmPaperSize, 11);
  EXPECT_EQ(out.Private.FeedOrient, 2);
  EXPECT_EQ(out.Private.SourceTray, 2);
  EXPECT_EQ(out.Public.dmDefaultSource, DMBIN_UPPER);
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Untitled");
}

TEST_F(PaperPageTest, ACustomPaperGivesItsSizeAndOtherMediaAreFedByHand) {
  SetCountry(1);
  StoreCustomPaper(u"Sheet", 290, 4961, 7016);
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"Sheet(210.0 \u00D7 297.0 mm)"));
    EXPECT_TRUE(automation::ReadControl(sheet, 1393)->enabled);
    EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Transparency"));
    EXPECT_FALSE(automation::ReadControl(sheet, 1393)->enabled);
    EXPECT_EQ(automation::ReadControl(sheet, 1393)->text, u"Manual Feed");
    EXPECT_EQ(automation::ReadToolTip(sheet, 1450), u"Media other than plain paper are fed by hand.");
    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"Envelope DL"));
    EXPECT_EQ(automation::ReadToolTip(sheet, 1450),
              u"Media other than plain paper are fed by hand. and This paper is fed by hand only.");
    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"Sheet(210.0 \u00D7 297.0 mm)"));
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
    EXPECT_FALSE(automation::ReadControl(sheet, 1125)->enabled) << "no two-sided printing on transparencies";
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmPaperSize, 290);
  EXPECT_EQ(out.Public.dmPaperWidth, 2100);
  EXPECT_EQ(out.Public.dmPaperLength, 2970);
  EXPECT_EQ(out.Public.dmMediaType, 2);
  EXPECT_EQ(out.Public.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(out.Private.SourceTray, 1);
  EXPECT_EQ(out.Public.dmDefaultSource, DMBIN_MANUAL);
}

TEST_F(PaperPageTest, TwoSidedPrintingLocksTheMediaType) {
  DriverDevmode input = Defaults();
  input.Public.dmDuplex = DMDUP_VERTICAL;
  DriverDevmode out{};
  Prompt(input, out, [](HWND sheet) {
    EXPECT_FALSE(automation::ReadControl(sheet, 1009)->enabled);
    EXPECT_TRUE(automation::ReadControl(sheet, 1446)->visible);
    EXPECT_EQ(automation::ReadToolTip(sheet, 1446), u"The media type cannot be changed with two-sided printing.");
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
    EXPECT_TRUE(automation::Click(sheet, 1240));  // one-sided
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
    EXPECT_TRUE(automation::ReadControl(sheet, 1009)->enabled);
    EXPECT_FALSE(automation::ReadControl(sheet, 1446)->visible);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmDuplex, DMDUP_SIMPLEX);
}

// A paper the list lacks is replaced by the country's paper without asking
// for Apply; Defaults brings back the country's paper once.
TEST_F(PaperPageTest, AnUnlistedPaperAndTheDefaultsGiveTheCountrysPaper) {
  SetCountry(49);
  DriverDevmode input = Defaults();
  input.Public.dmPaperSize = 8;
  input.Public.dmMediaType = 2;
  input.Private.SourceTray = 1;
  DriverDevmode out{};
  Prompt(input, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1404)->text, u"A4");
    EXPECT_FALSE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"A5"));
    EXPECT_TRUE(automation::Click(sheet, 1064));
    EXPECT_EQ(automation::ReadControl(sheet, 1404)->text, u"A4");
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Plain Paper");
    EXPECT_EQ(automation::ReadControl(sheet, 1393)->text, u"Automatic");
    EXPECT_TRUE(automation::ReadControl(sheet, 1393)->enabled);
    EXPECT_FALSE(automation::ReadControl(sheet, 1125)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(out.Public.dmMediaType, 1);
  EXPECT_EQ(out.Private.SourceTray, 0);
  EXPECT_EQ(out.Public.dmDefaultSource, DMBIN_AUTO);
}

// Opens the custom paper dialog from the page; the person works it until it ends.
void WorkCustomPaperDialog(HWND sheet, const std::function<void(HWND)>& person) {
  automation::testing::WorkDialog(sheet, 1407, u"Custom Paper", person);
}

TEST_F(PaperPageTest, ACustomPaperSavedInTheDialogBecomesThePaper) {
  SetCountry(49);
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkCustomPaperDialog(sheet, [](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1358)->text, u"210.0");
      EXPECT_EQ(automation::ReadControl(dialog, 1442)->text, u"297.0");
      EXPECT_EQ(automation::ReadControl(dialog, 1110)->check, BST_CHECKED);
      EXPECT_EQ(automation::ReadControl(dialog, 1274)->text, u"mm");
      EXPECT_EQ(automation::ReadControl(dialog, 1009)->text, u"Untitled");
      EXPECT_FALSE(automation::ReadControl(dialog, 1421)->enabled);
      EXPECT_FALSE(automation::ReadControl(dialog, 1417)->enabled);
      SavePage(dialog, "custom_paper_enus.png");
      ClearThenType(dialog, 1358, u"100.55");  // a second decimal is refused while typing
      EXPECT_EQ(automation::ReadControl(dialog, 1358)->text, u"100.5");
      ClearThenType(dialog, 1442, u"150.3");
      ClearThenType(dialog, 1009, u"Card");
      EXPECT_TRUE(automation::ReadControl(dialog, 1421)->enabled);
      EXPECT_TRUE(automation::Click(dialog, 1421));
      EXPECT_EQ(automation::ReadControl(dialog, 1009)->items, (std::vector<std::u16string>{u"Card"}));
      EXPECT_TRUE(automation::ReadControl(dialog, 1417)->enabled);
      EXPECT_TRUE(automation::Click(dialog, 1111));
      EXPECT_EQ(automation::ReadControl(dialog, 1358)->text, u"3.96");
      EXPECT_EQ(automation::ReadControl(dialog, 1442)->text, u"5.92");
      EXPECT_EQ(automation::ReadControl(dialog, 1274)->text, u"in");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_EQ(automation::ReadControl(sheet, 1404)->text, u"Card(100.5 \u00D7 150.3 mm)");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmPaperSize, 288);
  EXPECT_EQ(out.Public.dmPaperWidth, 1005);
  EXPECT_EQ(out.Public.dmPaperLength, 1503);
}

void ClickSpinArrow(HWND dialog, int id, bool up) {
  const RECT rect = automation::ReadControl(dialog, id)->rect;
  const LONG height = rect.bottom - rect.top;
  EXPECT_TRUE(automation::ClickAt(dialog, POINT{(rect.left + rect.right) / 2, rect.top + (up ? height / 4 : height * 3 / 4)}));
}

// The spins step by the last decimal and stop at the limits; a language
// with the decimal comma (German, whose module is absent: English texts)
// types and shows sizes with a comma.
TEST_F(PaperPageTest, SizesStepWithinTheLimitsAndFollowTheDecimalComma) {
  SetCountry(49);
  SetDriverLanguage(u"German");
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkCustomPaperDialog(sheet, [](HWND dialog) {
      auto width = [dialog] { return automation::ReadControl(dialog, 1358)->text; };
      EXPECT_EQ(width(), u"210,0");
      ClickSpinArrow(dialog, 1270, true);
      EXPECT_EQ(width(), u"210,1");
      ClickSpinArrow(dialog, 1270, false);
      ClickSpinArrow(dialog, 1270, false);
      EXPECT_EQ(width(), u"209,9");
      ClearThenType(dialog, 1358, u"99.");  // the point is refused while typing
      EXPECT_EQ(width(), u"99");
      ClearThenType(dialog, 1358, u"99,55");
      EXPECT_EQ(width(), u"99,5");
      ClearThenType(dialog, 1358, u"300");
      EXPECT_TRUE(automation::Click(dialog, 1442));  // leaving the edit takes the nearer limit
      EXPECT_EQ(width(), u"216,0");
      ClickSpinArrow(dialog, 1270, true);
      EXPECT_EQ(width(), u"216,0") << "no step beyond the limit";
      EXPECT_TRUE(automation::Click(dialog, 1111));
      EXPECT_EQ(width(), u"8,50");
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

// A settings file that cannot be used when the dialog opens: the dialog says
// so, offers neither Save nor Delete, and OK stores nothing.
TEST_F(PaperPageTest, TheCustomPaperDialogWithoutASettingsFileSavesNothing) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [this](HWND sheet) {
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_directory(SettingsFile());
    std::thread open([sheet] { EXPECT_TRUE(automation::Click(sheet, 1407)); });
    HWND box = automation::WaitForWindow(nullptr, u"Paper");
    if (box) {
      EXPECT_EQ(automation::ReadMessageBox(box)->text, u"Initialize paper error.");
      EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
    }
    HWND dialog = automation::WaitForWindow(nullptr, u"Custom Paper");
    if (dialog && automation::Settle(dialog)) {
      EXPECT_FALSE(automation::ReadControl(dialog, 1421)->enabled);
      EXPECT_FALSE(automation::ReadControl(dialog, 1417)->enabled);
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    }
    open.join();
    EXPECT_NE(box, nullptr);
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
  EXPECT_EQ(out.Public.dmPaperSize, Defaults().Public.dmPaperSize);
}

// A media type the list lacks is replaced by the one chosen.
TEST_F(PaperPageTest, AMediumIsAppliedOverAnUnlistedOne) {
  DriverDevmode input = Defaults();
  input.Public.dmMediaType = 3;
  DriverDevmode out{};
  Prompt(input, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->selection, -1);
    EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Transparency"));
    EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmMediaType, 2);
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Untitled");
}

// Cancel gives the sheet back the paper it had; the stored list keeps its changes.
TEST_F(PaperPageTest, CancellingTheCustomPaperDialogGivesThePaperBack) {
  SetCountry(1);
  StoreCustomPaper(u"Card", 288, 5100, 6600);
  StoreCustomPaper(u"Slip", 289, 2400, 4200);
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkCustomPaperDialog(sheet, [](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1009)->items, (std::vector<std::u16string>{u"Card", u"Slip"}));
      EXPECT_EQ(automation::ReadControl(dialog, 1110)->check, BST_CHECKED) << "the first paper in its own unit";
      EXPECT_EQ(automation::ReadControl(dialog, 1358)->text, u"215.9");
      EXPECT_TRUE(automation::ChooseItem(dialog, 1009, u"Slip"));
      EXPECT_EQ(automation::ReadControl(dialog, 1358)->text, u"101.6") << "Slip was entered in millimetres";
      EXPECT_TRUE(automation::Click(dialog, 1417));
      EXPECT_EQ(automation::ReadControl(dialog, 1009)->items, (std::vector<std::u16string>{u"Card"}));
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_EQ(automation::ReadControl(sheet, 1404)->text, u"Letter");
    EXPECT_EQ(automation::ReadControl(sheet, 1404)->items.size(), 29u);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmPaperSize, DMPAPER_LETTER);
}

}  // namespace
}  // namespace korla::ui::testing
