// The custom paper dialog, opened from the paper page of the document sheet
// and worked from another thread as a person would: the full store, a name
// taken, the name rules, Defaults and deleting papers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;
using automation::testing::ClearThenType;

constexpr int kNames = 1009, kWidth = 1358, kLength = 1442, kMillimetres = 1110, kInches = 1111, kDefaults = 1064,
              kDelete = 1417, kSave = 1421, kPapers = 1404;
constexpr INT kInchUnit = 2;

// Card: 8.50 x 11.00 in, 215.9 x 279.4 mm. Slip: 4.00 x 7.00 in, 101.6 x 177.8 mm.
constexpr SHORT kCardWidth = 5100, kCardLength = 6600, kSlipWidth = 2400, kSlipLength = 4200;

class CustomPaperDialogTest : public OfficeSheetTest {
 protected:
  // Shows the document sheet on its paper page and opens the dialog there;
  // `person` works the dialog, `after` the sheet once the dialog has ended
  // (then OK). The sheet's answer.
  DriverDevmode WorkDialog(const DriverDevmode& input, const std::function<void(HWND)>& person,
                           const std::function<void(HWND)>& after = [](HWND) {}) {
    DriverDevmode out{};
    PromptSheet(u"Office", input, out, u"Paper/Quality", [&](HWND sheet) {
      automation::testing::WorkDialog(sheet, 1407, u"Custom Paper", person);
      after(sheet);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
    return out;
  }
  // The printer's defaults with a stored paper as the paper.
  DriverDevmode WithPaper(SHORT code) {
    DriverDevmode input = Defaults();
    input.Public.dmPaperSize = code;
    return input;
  }
};

std::vector<std::u16string> Names(HWND dialog) { return automation::ReadControl(dialog, kNames)->items; }
bool Enabled(HWND dialog, int id) { return automation::ReadControl(dialog, id)->enabled; }
std::u16string Text(HWND window, int id) { return automation::ReadControl(window, id)->text; }

// Clicks Save, which is to bring up a warning box, and answers the box with
// `answer`; the box's text, none when the click came back without a box.
std::optional<std::u16string> AnswerSave(HWND dialog, int answer) {
  return automation::testing::AnswerBoxOf([dialog] { EXPECT_TRUE(automation::Click(dialog, kSave)); }, u"Warning", answer);
}

// Sixteen papers fill the store: Save refuses another, and refuses as well
// to replace one of them, before any question.
TEST_F(CustomPaperDialogTest, SaveRefusesASeventeenthPaperAlsoUnderATakenName) {
  SetCountry(1);
  std::vector<std::u16string> stored;
  for (SHORT i = 0; i < 16; ++i) {
    stored.push_back(u"Paper" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    StoreCustomPaper(stored.back(), static_cast<SHORT>(288 + i), kCardWidth, kCardLength);
  }
  const DriverDevmode out = WorkDialog(Defaults(), [&stored](HWND dialog) {
    for (std::u16string_view name : {u"Extra", u"PaperC"}) {
      SCOPED_TRACE(std::string(name.begin(), name.end()));
      ClearThenType(dialog, kWidth, u"100.0");
      ClearThenType(dialog, kNames, name);
      EXPECT_TRUE(Enabled(dialog, kSave));
      EXPECT_EQ(AnswerSave(dialog, IDOK), u"There are 16 custom papers already. Delete one first.");
      EXPECT_EQ(Names(dialog), stored);
    }
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  }, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, kPapers)->items[30], u"PaperC(215.9 \u00D7 279.4 mm)");
  });
  EXPECT_EQ(out.Public.dmPaperSize, DMPAPER_LETTER);
}

// Saving under a taken name asks first: No keeps the stored paper as it
// was; Yes replaces it under its own code and moves it to the end.
TEST_F(CustomPaperDialogTest, ATakenNameIsReplacedOnlyAfterYes) {
  SetCountry(1);
  StoreCustomPaper(u"Card", 288, kCardWidth, kCardLength);
  StoreCustomPaper(u"Slip", 289, kSlipWidth, kSlipLength);
  const auto saveAsCard = [](int answer) {
    return [answer](HWND dialog) {
      ClearThenType(dialog, kWidth, u"100.0");
      ClearThenType(dialog, kLength, u"150.0");
      ClearThenType(dialog, kNames, u"Card");
      EXPECT_EQ(AnswerSave(dialog, answer), u"An item of this name exists. Replace it?");
      EXPECT_EQ(Names(dialog), answer == IDYES ? (std::vector<std::u16string>{u"Slip", u"Card"})
                                               : (std::vector<std::u16string>{u"Card", u"Slip"}));
      EXPECT_TRUE(automation::Click(dialog, answer == IDYES ? IDOK : IDCANCEL));
    };
  };
  // The dialog opens on Slip, whose code the sizes typed over it carry until Card's replaces it.
  DriverDevmode out = WorkDialog(WithPaper(289), saveAsCard(IDNO), [](HWND sheet) {
    const auto papers = automation::ReadControl(sheet, kPapers);
    EXPECT_EQ(papers->items[28], u"Card(215.9 \u00D7 279.4 mm)");
    EXPECT_EQ(papers->text, u"Slip(101.6 \u00D7 177.8 mm)");
  });
  EXPECT_EQ(out.Public.dmPaperSize, 289);

  out = WorkDialog(WithPaper(289), saveAsCard(IDYES), [](HWND sheet) {
    const auto papers = automation::ReadControl(sheet, kPapers);
    EXPECT_EQ(papers->items[28], u"Slip(101.6 \u00D7 177.8 mm)");
    EXPECT_EQ(papers->items[29], u"Card(100.0 \u00D7 150.0 mm)");
    EXPECT_EQ(papers->text, u"Card(100.0 \u00D7 150.0 mm)");
  });
  EXPECT_EQ(out.Public.dmPaperSize, 288) << "the replaced paper keeps its code";
  EXPECT_EQ(out.Public.dmPaperWidth, 1000);
  EXPECT_EQ(out.Public.dmPaperLength, 1500);
}

// Each name typed in the name box opens or closes Save and Delete; a
// forbidden character is taken out as it is typed.
TEST_F(CustomPaperDialogTest, TheNameDecidesWhetherItCanBeSaved) {
  SetCountry(49);
  StoreCustomPaper(u"Card", 288, kCardWidth, kCardLength);
  struct NameCase {
    std::u16string_view typed, shown;
    bool save;
  };
  const NameCase cases[] = {
      {u"Sheet", u"Sheet", true},
      {u"Untitled", u"Untitled", false},        // the name of a paper not saved
      {u"A4", u"A4", false},                    // a standard paper's name
      {u"Envelope DL", u"Envelope DL", false},  // ... of more than one word
      {u"a4", u"a4", true},                     // case counts
      {u"Slip?", u"Slip", true},
      {u"Po(st>er", u"Poster", true},
      {u"   ", u"   ", false},
  };
  WorkDialog(WithPaper(288), [&cases](HWND dialog) {
    EXPECT_TRUE(Enabled(dialog, kDelete));
    for (const NameCase& c : cases) {
      SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
      ClearThenType(dialog, kNames, c.typed);
      EXPECT_EQ(Text(dialog, kNames), c.shown);
      EXPECT_EQ(Enabled(dialog, kSave), c.save);
      EXPECT_FALSE(Enabled(dialog, kDelete));
    }
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  });
}

// Defaults show the largest paper in the country's unit, whatever unit the
// dialog showed, and change neither the sheet's paper nor the store.
TEST_F(CustomPaperDialogTest, DefaultsShowTheLargestPaperInTheCountrysUnit) {
  struct DefaultsCase {
    int country;
    INT storedUnit;
    int radio;
    std::u16string_view width, length, unitLabel;
  };
  const DefaultsCase cases[] = {{49, kInchUnit, kMillimetres, u"216.0", u"356.0", u"mm"},
                                {1, 1, kInches, u"8.50", u"14.00", u"in"}};
  for (const DefaultsCase& c : cases) {
    SCOPED_TRACE(c.country);
    SetCountry(c.country);
    StoreCustomPaper(u"Card", 288, kCardWidth, kCardLength, c.storedUnit);
    const DriverDevmode out = WorkDialog(WithPaper(288), [&c](HWND dialog) {
      EXPECT_NE(automation::ReadControl(dialog, c.radio)->check, BST_CHECKED) << "the paper's own unit first";
      EXPECT_TRUE(automation::Click(dialog, kDefaults));
      EXPECT_EQ(automation::ReadControl(dialog, c.radio)->check, BST_CHECKED);
      EXPECT_EQ(Text(dialog, kWidth), c.width);
      EXPECT_EQ(Text(dialog, kLength), c.length);
      EXPECT_EQ(Text(dialog, 1274), c.unitLabel);
      EXPECT_FALSE(Enabled(dialog, kSave));
      EXPECT_TRUE(Enabled(dialog, kDelete));
      EXPECT_EQ(Names(dialog), std::vector<std::u16string>{u"Card"});
      EXPECT_TRUE(automation::Click(dialog, IDOK));  // Save is closed: nothing is stored
    }, [](HWND sheet) {
      EXPECT_EQ(automation::ReadControl(sheet, kPapers)->items.size(), 29u);
    });
    EXPECT_EQ(out.Public.dmPaperSize, 288);
  }
}

// Deleting the paper the sheet had when the dialog opened and then
// cancelling leaves A4 or Letter by the unit the dialog shows last, not by
// the country; OK keeps the paper the deletion chose. Deleting the last
// paper shows the untitled A4 paper, with nothing to save or delete.
TEST_F(CustomPaperDialogTest, DeletingTheStartingPaperThenCancelTakesTheDialogsUnit) {
  struct DeleteCase {
    const char* name;
    int country;
    INT cardUnit;
    bool keepSlip;  // a second paper, in the other unit, stays
    int button;
    SHORT paper;
  };
  const DeleteCase cases[] = {
      {"slip in millimetres stays, cancel", 1, kInchUnit, true, IDCANCEL, DMPAPER_A4},
      {"slip in inches stays, cancel", 49, 1, true, IDCANCEL, DMPAPER_LETTER},
      {"slip in inches stays, OK", 49, 1, true, IDOK, 289},
      {"the last paper in inches, cancel", 49, kInchUnit, false, IDCANCEL, DMPAPER_LETTER},
      {"the last paper in millimetres, cancel", 1, 1, false, IDCANCEL, DMPAPER_A4},
      {"the last paper, OK", 49, kInchUnit, false, IDOK, DMPAPER_A4},
      {"the last paper on a Letter country, OK", 1, 1, false, IDOK, DMPAPER_LETTER},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetCountry(c.country);
    StoreCustomPaper(u"Card", 288, kCardWidth, kCardLength, c.cardUnit);
    if (c.keepSlip) StoreCustomPaper(u"Slip", 289, kSlipWidth, kSlipLength, c.cardUnit == 1 ? kInchUnit : 1);
    const DriverDevmode out = WorkDialog(WithPaper(288), [&c](HWND dialog) {
      EXPECT_EQ(Text(dialog, kNames), u"Card");
      EXPECT_TRUE(automation::Click(dialog, kDelete));
      if (c.keepSlip) {
        EXPECT_EQ(Names(dialog), std::vector<std::u16string>{u"Slip"});
        EXPECT_EQ(Text(dialog, kNames), u"Slip");
        EXPECT_TRUE(Enabled(dialog, kDelete));
      } else {
        EXPECT_EQ(Text(dialog, kNames), u"Untitled");
        EXPECT_FALSE(Enabled(dialog, kSave));
        EXPECT_FALSE(Enabled(dialog, kDelete));
        const bool inches = c.cardUnit == kInchUnit;
        EXPECT_EQ(Text(dialog, kWidth), inches ? u"8.27" : u"210.0");
        EXPECT_EQ(Text(dialog, kLength), inches ? u"11.69" : u"297.0");
      }
      EXPECT_TRUE(automation::Click(dialog, c.button));
    });
    EXPECT_EQ(out.Public.dmPaperSize, c.paper);
    if (c.paper == 289) {
      EXPECT_EQ(out.Public.dmPaperWidth, 1016);
      EXPECT_EQ(out.Public.dmPaperLength, 1778);
    }
    std::filesystem::remove(SettingsFile());
  }
}

}  // namespace
}  // namespace korla::ui::testing
