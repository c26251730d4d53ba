// The paper page's rules, the custom papers' labels and their unit
// arithmetic, as pure functions.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "platform/kernel/text.h"
#include "ui/devmode/fixed_text.h"
#include "ui/pages/decimal_edit.h"
#include "ui/pages/paper_rules.h"
#include "ui/paper/custom_paper_measure.h"

namespace korla::ui {
namespace {

// Builds a record with code 288, which the rules treat as custom, and sizes in dots: at 600 per
// inch, 5100 × 6600 is 8.5 × 11 in. Unit 2 marks inches, and the labels treat every other unit as
// millimetres.
CustomPaperRecord Paper(std::u16string_view name, SHORT width, SHORT length, INT unit) {
  CustomPaperRecord paper{};
  CopyToField(paper.Name, name);
  paper.Width = width;
  paper.Length = length;
  paper.Unit = unit;
  paper.Code = 288;
  return paper;
}

TEST(PaperRules, HandFeedTwoSidedAndSources) {
  // Each hand-feed paper also refuses two-sided printing and raises the hand-feed tip.
  for (int code : {37, 27, 28, 20, 43, 31, 270}) {
    EXPECT_TRUE(IsHandFeedPaper(code)) << code;
    EXPECT_FALSE(AllowsTwoSided(code)) << code;
    EXPECT_TRUE(TipsHandFeed(code)) << code;
  }
  // Ordinary codes, -1 included, are not hand-feed papers and allow two-sided printing.
  for (int code : {1, 9, 11, 276, 280, 287, 309, 511, 512, -1}) {
    EXPECT_FALSE(IsHandFeedPaper(code)) << code;
    EXPECT_TRUE(AllowsTwoSided(code)) << code;
  }
  // Custom codes allow no two-sided printing.
  for (int code : {288, 300, 308}) EXPECT_FALSE(AllowsTwoSided(code)) << "custom " << code;
  // 276 and 280 raise the hand-feed tip without being hand-feed papers, so the page keeps their
  // source list open.
  EXPECT_TRUE(TipsHandFeed(276) && TipsHandFeed(280));
  EXPECT_FALSE(TipsHandFeed(281) || TipsHandFeed(9));
  for (int media : {2, 259, 261, 286, 289}) EXPECT_TRUE(IsOneSidedMedia(media)) << media;
  for (int media : {1, 263}) EXPECT_FALSE(IsOneSidedMedia(media)) << media;
  // Trays 0, 1 and 2 map to a bin. Any other tray gives 0, which SetSourceBin reads as leaving
  // dmDefaultSource unchanged.
  EXPECT_EQ(SourceBinOf(0), DMBIN_AUTO);
  EXPECT_EQ(SourceBinOf(1), DMBIN_MANUAL);
  EXPECT_EQ(SourceBinOf(2), DMBIN_UPPER);
  EXPECT_EQ(SourceBinOf(3), 0) << "any other tray leaves the bin";
}

// Sizes are in dots at 600 per inch. 8409 dots is 14.015 in, yet the label reads 14.00, while 8408
// dots, 14.013 in, reads 14.01. In millimetres, 4961 dots is 210.007 and reads 210.0. The comma
// flag only switches the decimal mark, and the unit word is shown as given.
TEST(CustomPaperLabel, ShowsTheSizeInItsOwnUnit) {
  struct Case {
    CustomPaperRecord paper;
    const char16_t* unit;
    bool comma;
    const char16_t* label;
  };
  const Case cases[] = {
      {Paper(u"Card", 5100, 6600, 2), u"in", false, u"Card(8.50 \u00D7 11.00 in)"},
      {Paper(u"Long", 5100, 8409, 2), u"in", false, u"Long(8.50 \u00D7 14.00 in)"},  // 14.02 computed
      {Paper(u"Long", 5100, 8408, 2), u"in", false, u"Long(8.50 \u00D7 14.01 in)"},
      {Paper(u"Sheet", 4961, 7016, 1), u"mm", false, u"Sheet(210.0 \u00D7 297.0 mm)"},
      {Paper(u"Sheet", 4961, 7016, 1), u"mm", true, u"Sheet(210,0 \u00D7 297,0 mm)"},
      {Paper(u"Card", 5100, 6600, 2), u"Zoll", true, u"Card(8,50 \u00D7 11,00 Zoll)"},
      {Paper(u"Small", 1771, 3496, 0), u"mm", false, u"Small(75.0 \u00D7 148.0 mm)"},  // any unit but 2 is millimetres
  };
  for (const Case& c : cases)
    EXPECT_EQ(CustomPaperLabel(c.paper, c.unit, c.comma), c.label) << korla::text::Utf16ToUtf8(c.label);
  // The name is filled to its last element with no terminator. The label takes the 26 characters
  // the field holds and stops there.
  CustomPaperRecord unterminated = Paper(u"", 5100, 6600, 2);
  for (WCHAR& ch : unterminated.Name) ch = u'N';
  EXPECT_EQ(CustomPaperLabel(unterminated, u"in", false), std::u16string(26, u'N') + u"(8.50 \u00D7 11.00 in)");
}

// Measure's first value is dots per inch: 210 mm at 600 gives 210 / 25.4 × 600 = 4960.63 dots.
// With digits 2, results are cut, not rounded, to three decimals: 1.23456 becomes 1.234, and
// 4960.63 dots as inches, 8.2677, becomes 8.267. Digits 1 leaves a result as computed.
TEST(Measure, ConvertsAndCutsInSinglePrecision) {
  using enum MeasureUnit;
  EXPECT_FLOAT_EQ(static_cast<float>(Measure::Adjust(1.23456, 2)), 1.234f) << "digits 2 keeps three decimals";
  EXPECT_DOUBLE_EQ(Measure::Adjust(1.23456, 1), 1.23456) << "digits 1 keeps the value";
  EXPECT_FLOAT_EQ(static_cast<float>(Measure{600, Millimetres, 210, 2}.AsDots()), 4960.629f);
  EXPECT_FLOAT_EQ(static_cast<float>(Measure{600, Millimetres, 297, 2}.AsDots()), 7015.748f);
  EXPECT_NEAR((Measure{600, Millimetres, 216.0001, 2}.AsDots()), 5102.36, 0.005);
  EXPECT_NEAR((Measure{600, Inches, 8.5001, 2}.AsDots()), 5100.06, 0.0005);
  EXPECT_NEAR((Measure{600, Dots, 4960.63, 2}.AsInches()), 8.267, 0.0005);
  EXPECT_NEAR((Measure{600, Inches, 2.95, 1}.AsMillimetres()), 74.93, 0.0005);
  EXPECT_NEAR((Measure{600, Millimetres, 254, 1}.AsInches()), 10.0, 1e-9);
  // SameSize holds for 210.0 mm against 4960.63 dots, but not for 210.1 mm, which is about 2.4
  // dots away.
  EXPECT_TRUE((Measure{600, Millimetres, 210.0, 1}.SameSize(Measure{600, Dots, 4960.63, 1})));
  EXPECT_FALSE((Measure{600, Millimetres, 210.1, 1}.SameSize(Measure{600, Dots, 4960.63, 1})));
}

// A size typed in the dialog's unit, stored as the record keeps it, and put
// into the DEVMODE.
TEST(SetDevmodeCustomSize, TypedSizesReachTheDevmodeInTenthsOfAMillimetre) {
  // The exact sizes come from digits 1 measures, and whole dots are rounded by adding 0.5 before
  // the cast: 216 mm is 5102.36 dots, giving 5102. The DEVMODE gets tenths of a millimetre: 8.5 in
  // is 215.9 mm, so 2159, and 2.95 in is 74.93 mm, so 749.
  struct Case {
    MeasureUnit unit;
    double width, length;
    SHORT dotsWidth, dotsLength;
    SHORT paperWidth, paperLength;
  };
  const Case cases[] = {
      {MeasureUnit::Millimetres, 210, 297, 4961, 7016, 2100, 2970},
      {MeasureUnit::Millimetres, 216, 356, 5102, 8409, 2160, 3560},
      {MeasureUnit::Millimetres, 100.5, 150.3, 2374, 3550, 1005, 1503},
      {MeasureUnit::Inches, 8.5, 11, 5100, 6600, 2159, 2794},
      {MeasureUnit::Inches, 8.5, 14, 5100, 8400, 2159, 3556},
      {MeasureUnit::Inches, 2.95, 5.82, 1770, 3492, 749, 1478},
  };
  for (const Case& c : cases) {
    CustomPaperRecord paper{};
    paper.ExactWidth = static_cast<float>(Measure{600, c.unit, c.width, 1}.AsDots());
    paper.ExactLength = static_cast<float>(Measure{600, c.unit, c.length, 1}.AsDots());
    paper.Width = static_cast<SHORT>(paper.ExactWidth + 0.5f);
    paper.Length = static_cast<SHORT>(paper.ExactLength + 0.5f);
    paper.Code = 0x10000 + 290;  // only the low 16 bits are the paper code
    DEVMODEW devmode{};
    SetDevmodeCustomSize(paper, devmode);
    EXPECT_EQ(paper.Width, c.dotsWidth) << c.width;
    EXPECT_EQ(paper.Length, c.dotsLength) << c.length;
    EXPECT_EQ(devmode.dmPaperSize, 290);
    EXPECT_EQ(devmode.dmPaperWidth, c.paperWidth) << c.width;
    EXPECT_EQ(devmode.dmPaperLength, c.paperLength) << c.length;
  }
}

// Records from the settings file may hold any sizes: they are held within
// what the DEVMODE's fields hold.
TEST(SetDevmodeCustomSize, SizesBeyondTheFieldsAreHeldAtTheirLimits) {
  // Values past the SHORT range are held at 32767 or -32768, and NaN becomes 0, instead of
  // overflowing the cast.
  CustomPaperRecord paper{};
  paper.ExactWidth = 3.0e38f;
  paper.ExactLength = std::numeric_limits<float>::quiet_NaN();
  paper.Code = 288;
  DEVMODEW devmode{};
  SetDevmodeCustomSize(paper, devmode);
  EXPECT_EQ(devmode.dmPaperWidth, 32767);
  EXPECT_EQ(devmode.dmPaperLength, 0);
  paper.ExactWidth = -1.0e9f;
  SetDevmodeCustomSize(paper, devmode);
  EXPECT_EQ(devmode.dmPaperWidth, -32768);
}

// What the size edits accept, with the point and with the decimal comma.
TEST(DecimalText, ReadsNumbersWithTheirDecimals) {
  // Accepted values come back 0.00001 above the number typed: 100.5 as 100.50001, and empty text
  // as 0.00001. Blanks are allowed around the number but not inside it. A leading point, a minus
  // sign, a second point, or more decimals than allowed each make the read fail. The comma is
  // taken as the decimal mark only when comma is true.
  struct Case {
    const char16_t* text;
    int decimals;
    bool comma;
    std::optional<float> value;
  };
  const Case cases[] = {
      {u"100.5", 1, false, 100.50001f},
      {u" 99.5 ", 1, false, 99.50001f},
      {u"", 1, false, 0.00001f},
      {u"99.55", 1, false, std::nullopt},  // two decimals in millimetres
      {u"8.55", 2, false, 8.55001f},
      {u".5", 1, false, std::nullopt},
      {u"1.2.3", 2, false, std::nullopt},
      {u"1 2", 1, false, std::nullopt},
      {u"-3", 1, false, std::nullopt},
      {u"99,5", 1, true, 99.50001f},
      {u"99,55", 1, true, std::nullopt},
      {u"99,5", 1, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto value = ReadDecimalText(c.text, c.decimals, c.comma);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << korla::text::Utf16ToUtf8(c.text);
    EXPECT_FLOAT_EQ(value.value_or(0), c.value.value_or(0)) << korla::text::Utf16ToUtf8(c.text);
  }
  // FormatDecimal rounds to the nearest value at the given decimals, 3.956 to 3.96, and uses the
  // comma when asked.
  EXPECT_EQ(FormatDecimal(216.0001f, 1, false), u"216.0");
  EXPECT_EQ(FormatDecimal(8.5001f, 2, true), u"8,50");
  EXPECT_EQ(FormatDecimal(3.956, 2, false), u"3.96") << "the nearest";
}

}  // namespace
}  // namespace korla::ui
