// The main page of the document sheet: its Defaults, manual two-sided
// printing, the copies spin, two-sided printing as the paper allows it and
// favorites whose parts are gone, driven from another thread as a person
// would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/ui_dll_fixture.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;
using automation::testing::AnswerBoxOf;
using automation::testing::TypeOver;

class MainPageTest : public OfficeSheetTest {
 protected:
  LONG Prompt(const DriverDevmode& input, DriverDevmode& out, const std::function<void(HWND)>& person) {
    return PromptSheet(u"Office", input, out, u"Basic", person);
  }
};

// Defaults bring back copies, collation, two-sided printing and resolution
// of the default favorite as the user saved it.
TEST_F(MainPageTest, DefaultsTakeTheDefaultFavoriteAsSaved) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    TypeOver(sheet, 1019, u"5");
    EXPECT_TRUE(automation::Click(sheet, 1243));
    TypeOver(sheet, 1009, u"Default Settings");
    EXPECT_EQ(AnswerBoxOf([sheet] { EXPECT_TRUE(automation::Click(sheet, 1181)); }, u"Warning", IDYES),
              u"A favorite of this name exists. Replace it?");
    TypeOver(sheet, 1019, u"2");
    EXPECT_TRUE(automation::Click(sheet, 1008));
    EXPECT_TRUE(automation::Click(sheet, 1242));
    EXPECT_TRUE(automation::Click(sheet, 1125));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled");
    EXPECT_TRUE(automation::Click(sheet, 1064));
    EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"5");
    EXPECT_EQ(automation::ReadControl(sheet, 1243)->check, BST_CHECKED);
    EXPECT_EQ(automation::ReadControl(sheet, 1008)->check, BST_UNCHECKED);
    EXPECT_EQ(automation::ReadControl(sheet, 1240)->check, BST_CHECKED);
    EXPECT_TRUE(automation::ReadControl(sheet, 1394)->enabled) << "one-sided again: reverse order is open";
    EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmCopies, 5);
  EXPECT_EQ(out.Public.dmPrintQuality, 1200);
  EXPECT_EQ(out.Public.dmCollate, DMCOLLATE_FALSE);
  EXPECT_EQ(out.Public.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Untitled") << "the list showed another name than the default's";
}

// Defaults while the list shows the default favorite keep its name; without
// a stored default favorite the fields stay as they are.
TEST_F(MainPageTest, DefaultsKeepTheDefaultNameAndTheFieldsWithoutAFavorite) {
  DriverDevmode input = Defaults();
  input.Public.dmCopies = 7;
  DriverDevmode out{};
  Prompt(input, out, [this](HWND sheet) {
    std::filesystem::remove(SettingsFile());  // the default favorite is gone
    EXPECT_TRUE(automation::Click(sheet, 1064));
    EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"7");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmCopies, 7);
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Default Settings");
}

// Manual two-sided printing leaves the sheet as private Duplex 5 with
// dmDuplex 1, which the renderer prints one-sided in one pass; while it is
// on, reverse order and the media type are closed.
TEST_F(MainPageTest, ManualTwoSidedLeavesAsPrivateDuplex5) {
  struct Case {
    int clicks;
    SHORT dmDuplex, duplex;
  };
  for (const Case& c : {Case{1, DMDUP_SIMPLEX, 5}, Case{2, DMDUP_SIMPLEX, DMDUP_SIMPLEX}}) {
    SCOPED_TRACE(c.clicks);
    DriverDevmode out{};
    Prompt(Defaults(), out, [&c](HWND sheet) {
      for (int i = 0; i < c.clicks; ++i) EXPECT_TRUE(automation::Click(sheet, 1414));
      const bool on = c.clicks % 2 == 1;
      EXPECT_EQ(automation::ReadControl(sheet, 1394)->enabled, !on);
      EXPECT_EQ(automation::ReadControl(sheet, 1448)->visible, on);
      if (on) {
        EXPECT_EQ(automation::ReadToolTip(sheet, 1448), u"Reverse order is not available with two-sided printing.");
      }
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
      EXPECT_EQ(automation::ReadControl(sheet, 1009)->enabled, !on);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Public.dmDuplex, c.dmDuplex);
    EXPECT_EQ(out.Private.Duplex, c.duplex);
  }
  // Applied, it is no longer two-sided on the page: reverse order opens again.
  DriverDevmode applied = Defaults();
  applied.Private.Duplex = 5;
  DriverDevmode out{};
  Prompt(applied, out, [](HWND sheet) {
    EXPECT_TRUE(automation::ReadControl(sheet, 1394)->enabled);
    EXPECT_EQ(automation::ReadControl(sheet, 1414)->check, BST_UNCHECKED);
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

void ClickSpinArrow(HWND window, int id, bool up) {
  const RECT rect = automation::ReadControl(window, id)->rect;
  const LONG height = rect.bottom - rect.top;
  EXPECT_TRUE(automation::ClickAt(window, POINT{(rect.left + rect.right) / 2, rect.top + (up ? height / 4 : height * 3 / 4)}));
}

// The spin steps the copies by one within 1 to 999, and each step marks the
// settings untitled.
TEST_F(MainPageTest, TheCopiesSpinStepsWithinTheRange) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    auto copies = [sheet] { return automation::ReadControl(sheet, 1019)->text; };
    ClickSpinArrow(sheet, 1020, true);
    EXPECT_EQ(copies(), u"2");
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled");
    ClickSpinArrow(sheet, 1020, false);
    ClickSpinArrow(sheet, 1020, false);
    EXPECT_EQ(copies(), u"1") << "no step below one copy";
    TypeOver(sheet, 1019, u"999");
    ClickSpinArrow(sheet, 1020, true);
    EXPECT_EQ(copies(), u"999") << "no step beyond 999";
    ClickSpinArrow(sheet, 1020, false);
    EXPECT_EQ(copies(), u"998");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmCopies, 998);
}

// Papers fed by hand and the custom papers 288 to 308 allow no two-sided
// printing: back on plain paper, the main page offers it only where the
// paper allows it, and its warning icon names the paper as the reason.
TEST_F(MainPageTest, TwoSidedPrintingFollowsThePaper) {
  SetCountry(1);
  StoreCustomPaper(u"Sheet", 288, 4961, 7016);
  struct Case {
    const char16_t* paper;
    bool twoSided;
    SHORT code;
    const char16_t* tip;  // of the warning icon, when it shows
  };
  const Case cases[] = {
      {u"Sheet(210.0 \u00D7 297.0 mm)", false, 288, u"Sheet cannot be printed on both sides."},
      {u"Envelope DL", false, 27, u"Envelope DL cannot be printed on both sides."},
      {u"A4", true, DMPAPER_A4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    DriverDevmode out{};
    Prompt(Defaults(), out, [&c](HWND sheet) {
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
      EXPECT_TRUE(automation::ChooseItem(sheet, 1404, c.paper));
      EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Transparency"));
      EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Plain Paper"));
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
      for (int id : {1240, 1125, 1241, 1414}) EXPECT_EQ(automation::ReadControl(sheet, id)->enabled, c.twoSided) << id;
      EXPECT_EQ(automation::ReadControl(sheet, 1447)->visible, !c.twoSided);
      if (c.tip) {
        EXPECT_EQ(automation::ReadToolTip(sheet, 1447), c.tip) << "the paper is the reason";
      }
      EXPECT_EQ(automation::Click(sheet, 1125), c.twoSided);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Public.dmPaperSize, c.code);
    EXPECT_EQ(out.Public.dmDuplex, c.twoSided ? DMDUP_VERTICAL : DMDUP_SIMPLEX);

    // A medium other than plain paper is a reason of its own, joined to the paper's.
    if (c.tip) {
      Prompt(Defaults(), out, [&c](HWND sheet) {
        EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
        EXPECT_TRUE(automation::ChooseItem(sheet, 1404, c.paper));
        EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Transparency"));
        EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
        EXPECT_EQ(automation::ReadToolTip(sheet, 1447), u"Two-sided printing needs plain paper. and " + std::u16string(c.tip));
        EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
      });
    }

    // Long edge chosen first: a paper that allows no two-sided printing turns it off.
    Prompt(Defaults(), out, [&c](HWND sheet) {
      EXPECT_TRUE(automation::Click(sheet, 1125));
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
      EXPECT_TRUE(automation::ChooseItem(sheet, 1404, c.paper));
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
      EXPECT_EQ(automation::ReadControl(sheet, 1125)->check == BST_CHECKED, c.twoSided);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Public.dmDuplex, c.twoSided ? DMDUP_VERTICAL : DMDUP_SIMPLEX);
  }
}

// A favorite keeps the custom paper and the watermark it was saved with
// while they exist; once the user has removed them, choosing it gives the
// country's paper and the first stored watermark, none.
TEST_F(MainPageTest, AFavoriteWhosePaperAndWatermarkAreGoneGivesTheCountrysPaperAndNoWatermark) {
  SetCountry(1);
  StoreCustomPaper(u"Card", 288, 5100, 6600);
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Paper/Quality"));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1404, u"Card(215.9 \u00D7 279.4 mm)"));
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Watermark"));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1145, u"Confidential"));
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
    TypeOver(sheet, 1009, u"Cards");
    EXPECT_TRUE(automation::Click(sheet, 1181));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(out.Private.Watermark.Index, 1);
  ASSERT_EQ(out.Public.dmPaperSize, 288);

  struct Case {
    const char* what;
    bool paperGone, watermarkGone;
    SHORT paper, watermark;
  };
  const Case cases[] = {{"both kept", false, false, 288, 1},
                        {"the watermark gone", false, true, 288, 0},
                        {"the paper gone as well", true, true, DMPAPER_LETTER, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.paperGone) CCustomPaperStore().DeleteItem(u"Card");
    if (c.watermarkGone) CWatermarkStore().DeleteItem(u"Confidential");
    Prompt(Defaults(), out, [](HWND sheet) {
      EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Cards"));
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Public.dmPaperSize, c.paper);
    EXPECT_EQ(out.Private.Watermark.Index, c.watermark);
    EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Cards");
  }
}

// The preset favorite cannot be saved over from the page; chosen, it gives
// the country's paper at its size and offers neither Save nor Delete.
TEST_F(MainPageTest, ThePresetFavoriteGivesTheCountrysPaper) {
  struct Case {
    int country;
    SHORT paper, width, length;
  };
  for (const Case& c : {Case{49, DMPAPER_A4, 2100, 2970}, Case{1, DMPAPER_LETTER, 2159, 2794}}) {
    SCOPED_TRACE(c.country);
    SetCountry(c.country);
    DriverDevmode preset = Defaults();
    preset.Public.dmPaperSize = DMPAPER_A5;
    preset.Public.dmPaperWidth = 1480;
    preset.Public.dmPaperLength = 2100;
    preset.Public.dmCopies = 3;
    StoreFavorite(u"Office Default", preset);
    DriverDevmode out{};
    Prompt(Defaults(), out, [](HWND sheet) {
      TypeOver(sheet, 1009, u"Office Default");
      EXPECT_FALSE(automation::ReadControl(sheet, 1181)->enabled);
      TypeOver(sheet, 1009, u"Office Defaults");
      EXPECT_TRUE(automation::ReadControl(sheet, 1181)->enabled);
      EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Office Default"));
      EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"3");
      EXPECT_FALSE(automation::ReadControl(sheet, 1181)->enabled);
      EXPECT_FALSE(automation::ReadControl(sheet, 1182)->enabled);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    EXPECT_EQ(out.Public.dmCopies, 3);
    EXPECT_EQ(out.Public.dmPaperSize, c.paper);
    EXPECT_EQ(out.Public.dmPaperWidth, c.width);
    EXPECT_EQ(out.Public.dmPaperLength, c.length);
  }
}

}  // namespace
}  // namespace korla::ui::testing
