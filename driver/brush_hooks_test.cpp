#include "driver/brush_hooks.h"

#include <gtest/gtest.h>

#include <vector>

#include "driver/brushes.h"
#include "driver/testing/rectangle_path.h"
#include "platform/gdi/engine/objects.h"

namespace korla::render {
namespace {

namespace engine = korla::gdi::engine;

// An engine bitmap, locked for the test's lifetime.
class Bitmap {
 public:
  Bitmap(LONG width, LONG height, ULONG format) {
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr));
    so_ = EngLockSurface(handle_);
  }
  ~Bitmap() {
    EngUnlockSurface(so_);
    EngDeleteSurface(handle_);
  }
  SURFOBJ* so() const { return so_; }
  std::uint8_t* Row(int y) const { return static_cast<std::uint8_t*>(so_->pvScan0) + y * so_->lDelta; }

 private:
  HSURF handle_;
  SURFOBJ* so_;
};

// An 8 x 8 one-bit pattern whose first column is black (bit 0).
Bitmap FirstColumnBlack() {
  Bitmap pattern(8, 8, BMF_1BPP);
  for (int y = 0; y < 8; ++y) pattern.Row(y)[0] = 0x7F;
  return pattern;
}

TEST(BrushHooksTest, PatCopyOverATrivialClipFillsWithThePatternEnlarged) {
  const Bitmap pattern = FirstColumnBlack();
  engine::Brush brush(0xFFFFFFFF);
  ASSERT_TRUE(RealizeEngineBrush(&brush, pattern.so(), nullptr, nullptr, 0xFFFFFFFF));
  ASSERT_NE(brush.pvRbrush, nullptr);

  Bitmap page(64, 48, BMF_8BPP);
  for (int y = 0; y < 48; ++y) std::fill_n(page.Row(y), 64, 128);
  RECTL rect{8, 4, 60, 40};
  engine::Clip trivial;
  trivial.rclBounds = rect;
  ASSERT_TRUE(TryPatternFill(page.so(), nullptr, &trivial, &brush, &rect, 0xF0F0));
  EXPECT_EQ(page.Row(4)[8], 0);
  EXPECT_EQ(page.Row(39)[11], 0);
  EXPECT_EQ(page.Row(39)[12], 255);
  EXPECT_EQ(page.Row(4)[40], 0);  // the tile repeats after 32 pixels
  EXPECT_EQ(page.Row(3)[8], 128);
  EXPECT_EQ(page.Row(4)[60], 128);

  engine::Clip rectangular = engine::Clip::Of({rect});
  EXPECT_FALSE(TryPatternFill(page.so(), nullptr, &rectangular, &brush, &rect, 0xF0F0));  // to EngBitBlt
  EXPECT_FALSE(TryPatternFill(page.so(), nullptr, &trivial, &brush, &rect, 0xCCCC));
  engine::Brush solid(0);
  EXPECT_FALSE(TryPatternFill(page.so(), nullptr, &trivial, &solid, &rect, 0xF0F0));
}

TEST(BrushHooksTest, BrushesAreRefusedOrRealizedSafely) {
  const Bitmap pattern = FirstColumnBlack();
  engine::Brush brush(0xFFFFFFFF);
  EXPECT_FALSE(RealizeEngineBrush(&brush, nullptr, nullptr, nullptr, 0xFFFFFFFF));
  EXPECT_FALSE(RealizeEngineBrush(&brush, pattern.so(), pattern.so(), nullptr, 0xFFFFFFFF));  // a mask
  const Bitmap narrow(7, 8, BMF_1BPP);
  EXPECT_FALSE(RealizeEngineBrush(&brush, narrow.so(), nullptr, nullptr, 0xFFFFFFFF));

  // Short and 32-bit patterns, and palettes of one entry or of more than the brush reads.
  const Bitmap shortPattern(8, 2, BMF_1BPP);
  const Bitmap deep(8, 8, BMF_32BPP);
  engine::Xlate single = engine::Xlate::Between({0x808080}, {0x000000, 0xFFFFFF});
  std::vector<ULONG> many(40, 0x404040);
  engine::Xlate large = engine::Xlate::Between(many, {0x000000, 0xFFFFFF});
  for (SURFOBJ* so : {shortPattern.so(), deep.so()})
    for (XLATEOBJ* xlate : {static_cast<XLATEOBJ*>(&single), static_cast<XLATEOBJ*>(&large)})
      EXPECT_TRUE(RealizeEngineBrush(&brush, so, nullptr, xlate, 0xFFFFFFFF));

  // A hatch brush with a grey palette: its tile is the hatch coloured.
  engine::Xlate greys = engine::Xlate::Between({0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF});
  ASSERT_TRUE(RealizeEngineBrush(&brush, pattern.so(), nullptr, &greys, 4));
  const auto* realized = static_cast<const RealizedBrush*>(brush.pvRbrush);
  EXPECT_EQ(realized->hatch, 4u);
  EXPECT_EQ(realized->tile[0], HatchTile(4)[0]);
}

TEST(BrushHooksTest, StrokeClipGrowsWhereItEndsAtThePathsRightOrBottom) {
  engine::Path path = testing::RectanglePath(10, 10, 50, 30);
  engine::Clip same = engine::Clip::Of({{10, 10, 50, 30}});
  CLIPOBJ* widened = nullptr;
  ASSERT_TRUE(WidenStrokeClip(&path, &same, &widened));
  ASSERT_NE(widened, nullptr);
  EXPECT_EQ(widened->rclBounds.right, 51);
  EXPECT_EQ(widened->rclBounds.bottom, 31);
  EngDeleteClip(widened);

  engine::Clip other = engine::Clip::Of({{0, 10, 50, 30}});
  ASSERT_TRUE(WidenStrokeClip(&path, &other, &widened));
  EXPECT_EQ(widened, nullptr);
  engine::Clip trivial;
  ASSERT_TRUE(WidenStrokeClip(&path, &trivial, &widened));
  EXPECT_EQ(widened, nullptr);
}

}  // namespace
}  // namespace korla::render
