#include "driver/page_effects.h"

#include <gtest/gtest.h>

#include <vector>

namespace korla::render {
namespace {

using Pixels = std::vector<std::uint8_t>;

// A 3 x 2 sheet: a b c / d e f.
const Pixels kSheet = {'a', 'b', 'c', 'd', 'e', 'f'};
const Pixels kHalf = {'f', 'e', 'd', 'c', 'b', 'a'};
const Pixels kMirror = {'c', 'b', 'a', 'f', 'e', 'd'};
const Pixels kFlip = {'d', 'e', 'f', 'a', 'b', 'c'};  // upside down

TEST(PageEffectsTest, EffectsTable) {
  struct Case {
    std::uint32_t effects;
    bool landscape;
    int pagesPerSheet;
    Pixels expected;
  };
  const Case cases[] = {
      {0, false, 1, kSheet},
      {kEffectRotate180, false, 1, kHalf},
      {kEffectMirror, false, 1, kMirror},
      {kEffectMirror, true, 1, kFlip},  // runs across the landscape page as the user sees it
      {kEffectMirror, false, 2, kFlip},
      {kEffectMirror, true, 2, kMirror},
      {kEffectMirror, false, 4, kMirror},
      {kEffectRotate180 | kEffectMirror, false, 1, kFlip},
      {kEffectRotate180 | kEffectMirror, true, 1, kMirror},
  };
  for (const Case& c : cases) {
    Pixels pixels = kSheet;
    GreyRaster sheet{pixels.data(), 3, 2};
    SheetSettings settings;
    settings.effects = c.effects;
    settings.landscape = c.landscape;
    settings.pagesPerSheet = c.pagesPerSheet;
    ASSERT_TRUE(ApplyEffects(sheet, settings));
    EXPECT_EQ(pixels, c.expected) << c.effects << " " << c.landscape << " " << c.pagesPerSheet;
  }
}

TEST(PageEffectsTest, NegativeComesFirstAndInvertsEveryPixel) {
  Pixels pixels = {0, 10, 20, 30, 40, 255};
  GreyRaster sheet{pixels.data(), 3, 2};
  SheetSettings settings;
  settings.effects = kEffectNegative | kEffectRotate180;
  ASSERT_TRUE(ApplyEffects(sheet, settings));
  EXPECT_EQ(pixels, (Pixels{0, 215, 225, 235, 245, 255}));
}

TEST(PageEffectsTest, TurnsForPaperTable) {
  enum Turn { None, Clockwise, CounterClockwise, Half };
  struct Case {
    int printerPaperCode, duplexMode, pagesSent;
    bool landscape;
    int pagesPerSheet;
    Turn turn;
  };
  const Case cases[] = {
      {1, 0, 0, false, 1, None},
      {1, 2, 0, false, 1, None},                // a front
      {1, 2, 1, false, 1, Half},                // a back of mode 2
      {1, 1, 1, false, 1, None},
      {18, 0, 0, false, 1, CounterClockwise},
      {18, 0, 0, true, 1, Clockwise},
      {18, 0, 0, false, 2, Clockwise},
      {18, 0, 0, true, 2, CounterClockwise},
      {18, 1, 1, false, 1, Clockwise},          // backs: mode 1 in portrait,
      {18, 1, 1, true, 1, CounterClockwise},
      {18, 2, 1, true, 1, Clockwise},           // mode 2 in landscape
      {18, 2, 1, false, 2, CounterClockwise},
      {18, 2, 2, false, 2, Clockwise},          // a front follows the ordinary rule
  };
  Pixels work;
  for (const Case& c : cases) {
    Pixels pixels = kSheet;
    GreyRaster sheet{pixels.data(), 3, 2};
    PaperSize paper{300, 200};
    SheetSettings settings;
    settings.printerPaperCode = c.printerPaperCode;
    settings.manualDuplexMode = c.duplexMode;
    settings.pagesSent = c.pagesSent;
    settings.landscape = c.landscape;
    settings.pagesPerSheet = c.pagesPerSheet;
    ASSERT_TRUE(TurnForPaper(sheet, paper, settings, work));

    Pixels expected = kSheet;
    GreyRaster turned{expected.data(), 3, 2};
    if (c.turn == Clockwise || c.turn == CounterClockwise) TurnQuarter(turned, c.turn == Clockwise, work);
    if (c.turn == Half) TurnHalf(turned);
    const bool quarter = c.turn == Clockwise || c.turn == CounterClockwise;
    EXPECT_EQ(pixels, expected) << "case " << (&c - cases);
    EXPECT_EQ(sheet.width, quarter ? 2 : 3);
    EXPECT_EQ(paper.width, quarter ? 200 : 300);
    EXPECT_EQ(paper.length, quarter ? 300 : 200);
  }
}

TEST(PageEffectsTest, DensityCodeFromThicknessAndTonerSaving) {
  struct Case {
    int thickness, tonerSaving;
    std::uint8_t code;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 4}, {0, 1, 0}, {2, 1, 0},
                        {3, 0, 1}, {4, 0, 1}, {4, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(DensityCode(c.thickness, c.tonerSaving), c.code) << c.thickness;
}

}  // namespace
}  // namespace korla::render
