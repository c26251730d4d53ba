// The advanced options dialog's picture: which sample page, and the density
// rule on its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/pages/advanced_preview.h"

namespace korla::ui {
namespace {

TEST(AdvancedPreview, ThePictureShowsTheEffects) {
  struct Case {
    SHORT negative, rotate, mirror;
    WORD id;
  };
  for (const Case& c : {Case{0, 0, 0, 888}, Case{0, 0, 1, 5012}, Case{0, 1, 0, 5010}, Case{0, 1, 1, 5016},
                        Case{1, 0, 0, 5009}, Case{1, 0, 1, 5014}, Case{1, 1, 0, 5013}, Case{1, 1, 1, 5018},
                        Case{2, 0, 0, 888}, Case{0, -1, 1, 888}})
    EXPECT_EQ(AdvancedPreviewId(c.negative, c.rotate, c.mirror), c.id) << c.negative << c.rotate << c.mirror;
  EXPECT_EQ(PreviewLevel(1, 2), 0) << "toner saving shows the lightest";
  EXPECT_EQ(PreviewLevel(0, 2), 2);
}

// A 7 x 8 picture (rows of 24 bytes) of grey pixels with one white one.
TEST(AdvancedPreview, TheDensityChangesOnlyGreyPixelsInsideTheFrame) {
  constexpr int kWidth = 7, kHeight = 8, kRow = 24;
  struct Case {
    int level;
    std::uint8_t grey;  // what a grey pixel inside the frame becomes
  };
  for (const Case& c : {Case{0, 220}, Case{1, 100}, Case{2, 60}}) {
    std::vector<std::uint8_t> pixels(kRow * kHeight, 100);
    for (int i = 0; i < 3; ++i) pixels[4 * kRow + 12 + i] = 255;  // white: left as it is
    AdjustPreviewPixels(pixels, kRow, kHeight, c.level);
    for (int row = 0; row < kHeight; ++row)
      for (int x = 0; x < kWidth; ++x) {
        const int offset = x * 3;
        const bool inside = row >= 3 && row < kHeight - 2 && offset > 6 && offset < kRow - 6;
        const bool white = row == 4 && offset == 12;
        const std::uint8_t expected = white ? 255 : inside ? c.grey : 100;
        EXPECT_EQ(pixels[row * kRow + offset], expected) << "level " << c.level << " row " << row << " x " << x;
      }
  }
  std::vector<std::uint8_t> bright(kRow * kHeight, 200);
  AdjustPreviewPixels(bright, kRow, kHeight, 0);
  EXPECT_EQ(bright[4 * kRow + 9], 255) << "at most 255";
  std::vector<std::uint8_t> dark(kRow * kHeight, 10);
  AdjustPreviewPixels(dark, kRow, kHeight, 2);
  EXPECT_EQ(dark[4 * kRow + 9], 0) << "at least 0";
  std::vector<std::uint8_t> tooSmall(10, 100);
  AdjustPreviewPixels(tooSmall, kRow, kHeight, 0);
  EXPECT_EQ(tooSmall, std::vector<std::uint8_t>(10, 100)) << "a buffer smaller than the picture is left alone";
}

}  // namespace
}  // namespace korla::ui
