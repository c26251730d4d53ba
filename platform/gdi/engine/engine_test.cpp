#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/engine/objects.h"

namespace korla::gdi::engine {
namespace {

// Pixels of the tests' 1- and 8-bit bitmaps.
ULONG PixelAt(const SURFOBJ& so, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta;
  return so.iBitmapFormat == BMF_1BPP ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
}
void PutPixel(SURFOBJ& so, LONG x, LONG y, ULONG value) {
  BYTE* row = static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta;
  if (so.iBitmapFormat != BMF_1BPP) {
    row[x] = static_cast<BYTE>(value);
    return;
  }
  BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
  row[x / 8] = static_cast<BYTE>(value ? row[x / 8] | bit : row[x / 8] & ~bit);
}

// An engine bitmap of the tests, deleted at the end; white (1 bpp: 1, 8 bpp: 255) to start with.
class Bitmap {
 public:
  Bitmap(LONG width, LONG height, ULONG format, FLONG flags = BMF_TOPDOWN) {
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, format, flags, nullptr));
    so_ = EngLockSurface(handle_);
    Fill(format == BMF_1BPP ? 1 : 255);
  }
  ~Bitmap() {
    EngUnlockSurface(so_);
    EngDeleteSurface(handle_);
  }
  SURFOBJ* so() const { return so_; }
  void Fill(ULONG value) {
    Brush ink(value);
    EngPaint(so_, nullptr, &ink, nullptr, R2_COPYPEN);
  }
  // One character a pixel: '#' for 0 (black), '.' for white, '?' for anything else.
  std::string Picture() const {
    ULONG white = so_->iBitmapFormat == BMF_1BPP ? 1 : 255;
    std::string out;
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) {
        ULONG v = PixelAt(*so_, x, y);
        out += v == 0 ? '#' : v == white ? '.' : '?';
      }
      out += '\n';
    }
    return out;
  }
  // Sets pixels from a picture of '#' (0) and '.' (white).
  void Draw(const std::string& picture) {
    ULONG white = so_->iBitmapFormat == BMF_1BPP ? 1 : 255;
    LONG x = 0, y = 0;
    for (char c : picture) {
      if (c == '\n') {
        ++y;
        x = 0;
        continue;
      }
      PutPixel(*so_, x++, y, c == '#' ? 0 : white);
    }
  }

 private:
  HSURF handle_;
  SURFOBJ* so_;
};

POINTFIX Fix(LONG x, LONG y) { return POINTFIX{LTOFX(x), LTOFX(y)}; }

// Adds a closed axis-aligned rectangle, drawn clockwise on the screen.
void AddBox(Path& path, LONG left, LONG top, LONG right, LONG bottom) {
  path.MoveTo(Fix(left, top));
  path.LineTo(Fix(right, top));
  path.LineTo(Fix(right, bottom));
  path.LineTo(Fix(left, bottom));
  path.CloseFigure();
}

TEST(EngineSurfaces, BitmapsOverCallerBitsAndBottomUpBitmaps) {
  std::vector<BYTE> bits(8 * 3, 7);
  auto top = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 3}, 8, BMF_8BPP, BMF_TOPDOWN, bits.data()));
  SURFOBJ* so = EngLockSurface(top);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->pvScan0, bits.data());
  EXPECT_EQ(so->lDelta, 8);
  EXPECT_EQ(so->cjBits, 24u);
  EXPECT_EQ(so->iType, STYPE_BITMAP);
  EXPECT_EQ(so->hsurf, top);
  PutPixel(*so, 2, 1, 200);
  EXPECT_EQ(bits[8 + 2], 200);
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(top));
  EXPECT_FALSE(EngDeleteSurface(top));

  auto bottom = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{5, 2}, 0, BMF_1BPP, 0, nullptr));
  so = EngLockSurface(bottom);
  EXPECT_EQ(so->lDelta, -4);  // rows of 5 bits take one DWORD
  EXPECT_EQ(static_cast<BYTE*>(so->pvScan0), static_cast<BYTE*>(so->pvBits) + 4);
  EngUnlockSurface(so);
  EngDeleteSurface(bottom);

  EXPECT_EQ(EngCreateBitmap(SIZEL{8, 3}, 4, BMF_8BPP, BMF_TOPDOWN, bits.data()), nullptr);  // rows too short
  EXPECT_EQ(EngCreateBitmap(SIZEL{0, 3}, 0, BMF_8BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap(SIZEL{4, 4}, 0, 42, 0, nullptr), nullptr);
}

TEST(EngineSurfaces, DeviceSurfacesTakeTheDeviceAndItsCancel) {
  Device device;
  device.dhpdev = reinterpret_cast<DHPDEV>(0x1234);
  HDEV hdev = RegisterDevice(&device);
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x99), SIZEL{100, 50}, BMF_8BPP);
  ASSERT_TRUE(EngAssociateSurface(surface, hdev, HOOK_BITBLT | HOOK_TEXTOUT));
  EXPECT_TRUE(EngMarkBandingSurface(surface));
  SURFOBJ* so = EngLockSurface(surface);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->dhpdev, device.dhpdev);
  EXPECT_EQ(so->pvScan0, nullptr);
  EXPECT_EQ(SurfaceOf(surface)->hooks, static_cast<FLONG>(HOOK_BITBLT | HOOK_TEXTOUT));
  EXPECT_TRUE(SurfaceOf(surface)->banding);
  EXPECT_FALSE(EngCheckAbort(so));
  device.aborted = true;
  EXPECT_TRUE(EngCheckAbort(so));
  // Nothing is drawn into a device surface by the engine.
  Brush black(0);
  RECTL all{0, 0, 10, 10};
  EXPECT_FALSE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, &black, nullptr, 0xF0F0));
  EngUnlockSurface(so);
  EngDeleteSurface(surface);
  UnregisterDevice(hdev);
  EXPECT_FALSE(EngAssociateSurface(surface, hdev, 0));
}

// With destination bits 10101010, source bits 11001100 and pattern bits
// 11110000 every bit meets another (P, S, D) combination, so a ternary
// operation leaves its own index in the byte.
TEST(EngineBitBlt, EveryRopOn8BitIndexes) {
  Bitmap dest(1, 1, BMF_8BPP), source(1, 1, BMF_8BPP);
  source.Fill(0xCC);
  Brush pattern(0xF0);
  RECTL r{0, 0, 1, 1};
  POINTL origin{0, 0};
  for (ULONG index = 0; index < 256; ++index) {
    dest.Fill(0xAA);
    ASSERT_TRUE(EngBitBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, &r, &origin, nullptr, &pattern, nullptr, index << 8 | index));
    EXPECT_EQ(PixelAt(*dest.so(), 0, 0), index) << "rop " << index;
  }
}

TEST(EngineBitBlt, OneBitSourceThroughATableIntoAClippedEightBitTarget) {
  Bitmap dest(6, 4, BMF_8BPP), source(4, 2, BMF_1BPP);
  source.Draw("#.#.\n.#.#\n");
  Xlate xlate = Xlate::Between({0x000000, 0xFFFFFF}, {0x000000, 0xFFFFFF});
  xlate.table = {0, 255};  // index 1 of the source is white, 255 in the grey ramp
  Clip clip = Clip::Of({RECTL{0, 0, 3, 4}});
  RECTL target{1, 1, 5, 3};
  POINTL origin{0, 0};
  ASSERT_TRUE(EngCopyBits(dest.so(), source.so(), &clip, &xlate, &target, &origin));
  EXPECT_EQ(dest.Picture(),
            "......\n"
            ".#....\n"  // the source's third column is clipped away
            "..#...\n"
            "......\n");
}

TEST(EngineBitBlt, OverlappingCopiesReadTheOldPixels) {
  Bitmap bitmap(4, 4, BMF_8BPP);
  bitmap.Draw("#...\n.#..\n..#.\n...#\n");
  RECTL down{0, 1, 4, 4};
  POINTL from{0, 0};
  ASSERT_TRUE(EngCopyBits(bitmap.so(), bitmap.so(), nullptr, nullptr, &down, &from));
  EXPECT_EQ(bitmap.Picture(), "#...\n#...\n.#..\n..#.\n");
  RECTL left{0, 0, 3, 4};
  POINTL right{1, 0};
  ASSERT_TRUE(EngCopyBits(bitmap.so(), bitmap.so(), nullptr, nullptr, &left, &right));
  EXPECT_EQ(bitmap.Picture(), "....\n....\n#...\n.#..\n");
}

TEST(EngineBitBlt, MaskChoosesForegroundAndBackgroundOperations) {
  Bitmap dest(4, 1, BMF_1BPP), mask(4, 1, BMF_1BPP);
  mask.Draw("..##");  // 1 where '.', so the foreground operation there
  Brush black(0);
  RECTL r{0, 0, 4, 1};
  POINTL maskOrigin{0, 0};
  // Foreground PATCOPY, background leaves the destination alone (0xAA).
  ASSERT_TRUE(EngBitBlt(dest.so(), nullptr, mask.so(), nullptr, nullptr, &r, nullptr, &maskOrigin, &black, nullptr, 0xAAF0));
  EXPECT_EQ(dest.Picture(), "##..\n");
}

// A brush's implicit mask (a transparent hatch) chooses the background
// operation where it is 0, in blits without a mask surface and in fills.
TEST(EngineBitBlt, TheBrushsImplicitMaskLeavesItsBackgroundAlone) {
  Brush hatch = Brush::Pattern(2, 1, {0, 255});
  hatch.mask = {true, false};
  Bitmap dest(4, 1, BMF_8BPP);
  dest.Draw("##..");
  RECTL r{0, 0, 4, 1};
  ASSERT_TRUE(EngBitBlt(dest.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &hatch, nullptr, 0xAAF0));
  EXPECT_EQ(dest.Picture(), "###.\n");
  dest.Draw("..##");
  ASSERT_TRUE(EngBitBlt(dest.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &hatch, nullptr, 0xF0F0));
  EXPECT_EQ(dest.Picture(), "#.#.\n");  // no background operation: the brush covers everything

  Path box;
  AddBox(box, 0, 0, 4, 1);
  dest.Draw("..##");
  ASSERT_TRUE(EngFillPath(dest.so(), &box, nullptr, &hatch, nullptr, R2_COPYPEN | R2_NOP << 8, FP_ALTERNATEMODE));
  EXPECT_EQ(dest.Picture(), "#.##\n");
}

TEST(EngineBitBlt, PatternBrushesAreAnchoredAtTheBrushOrigin) {
  Bitmap dest(4, 2, BMF_8BPP);
  Brush checker = Brush::Pattern(2, 2, {0, 255, 255, 0});
  RECTL r{0, 0, 4, 2};
  POINTL origin{1, 0};
  ASSERT_TRUE(EngBitBlt(dest.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &checker, &origin, 0xF0F0));
  EXPECT_EQ(dest.Picture(), ".#.#\n#.#.\n");
}

TEST(EngineStretchBlt, EnlargesShrinksAndMirrors) {
  Bitmap source(2, 2, BMF_8BPP);
  source.Draw("#.\n..\n");
  struct Case {
    RECTL dest;
    RECTL src;
    const char* picture;
  } cases[] = {
      {{0, 0, 4, 4}, {0, 0, 2, 2}, "##..\n##..\n....\n....\n"},
      {{4, 0, 0, 4}, {0, 0, 2, 2}, "..##\n..##\n....\n....\n"},  // mirrored across
      {{0, 4, 4, 0}, {0, 0, 2, 2}, "....\n....\n##..\n##..\n"},  // mirrored down
      {{1, 1, 2, 2}, {0, 0, 2, 2}, "....\n....\n....\n....\n"},  // one pixel samples the lower right
  };
  for (const Case& c : cases) {
    Bitmap dest(4, 4, BMF_8BPP);
    RECTL d = c.dest, s = c.src;
    ASSERT_TRUE(EngStretchBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR));
    EXPECT_EQ(dest.Picture(), c.picture);
  }
}

TEST(EngineStretchBlt, OneBitTargetsAndClipping) {
  Bitmap source(1, 1, BMF_1BPP), dest(4, 2, BMF_1BPP);
  source.Draw("#");
  Clip clip = Clip::Of({RECTL{0, 0, 1, 2}, RECTL{3, 0, 4, 1}});
  RECTL d{0, 0, 4, 2}, s{0, 0, 1, 1};
  ASSERT_TRUE(EngStretchBlt(dest.so(), source.so(), nullptr, &clip, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR));
  EXPECT_EQ(dest.Picture(), "#..#\n#...\n");
}

// The row path of plain stretched copies against the pixel-by-pixel path,
// which a mask of ones (every pixel passes) takes.
TEST(EngineStretchBlt, RowsMatchPixelByPixel) {
  struct Case {
    const char* name;
    ULONG format;
    RECTL dest, src;
    bool clip;
  } cases[] = {
      {"one to one", BMF_8BPP, {0, 0, 20, 14}, {3, 2, 23, 16}, false},
      {"enlarged", BMF_8BPP, {1, 1, 23, 15}, {0, 0, 9, 6}, true},
      {"shrunk", BMF_8BPP, {0, 0, 11, 7}, {1, 0, 25, 17}, false},
      {"shrunk slightly", BMF_8BPP, {0, 0, 23, 15}, {0, 0, 24, 16}, true},
      {"shrunk slightly, 24 bits", BMF_24BPP, {1, 0, 22, 16}, {0, 1, 24, 16}, false},
      {"mirrored both ways", BMF_8BPP, {22, 15, 2, 0}, {0, 0, 13, 9}, true},
      {"reaching past the source", BMF_8BPP, {0, 0, 24, 16}, {-4, -3, 20, 12}, false},
      {"24 bits", BMF_24BPP, {0, 0, 24, 16}, {2, 1, 17, 12}, true},
      {"32 bits mirrored", BMF_32BPP, {24, 0, 0, 16}, {0, 0, 24, 16}, false},
      {"16 bits", BMF_16BPP, {0, 0, 17, 16}, {0, 0, 24, 9}, false},
  };
  std::mt19937 random(11);
  auto scramble = [&](SURFOBJ* so) {
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
      BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
      for (LONG i = 0; i < std::abs(so->lDelta); ++i) row[i] = static_cast<BYTE>(random());
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap source(24, 16, c.format, 0), rows(24, 16, c.format), pixels(24, 16, c.format), ones(24, 16, BMF_1BPP);
    scramble(source.so());
    scramble(rows.so());
    std::memcpy(pixels.so()->pvScan0, rows.so()->pvScan0, rows.so()->cjBits);
    Clip clip = Clip::Of({RECTL{2, 1, 12, 9}, RECTL{14, 3, 22, 15}});
    CLIPOBJ* pco = c.clip ? &clip : nullptr;
    RECTL d = c.dest, s = c.src;
    POINTL maskOrigin{0, 0};
    ASSERT_TRUE(EngStretchBlt(rows.so(), source.so(), nullptr, pco, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR));
    ASSERT_TRUE(EngStretchBlt(pixels.so(), source.so(), ones.so(), pco, nullptr, nullptr, nullptr, &d, &s, &maskOrigin, COLORONCOLOR));
    EXPECT_EQ(std::memcmp(rows.so()->pvScan0, pixels.so()->pvScan0, rows.so()->cjBits), 0);
  }
}

TEST(EngineLines, CosmeticLinesLeaveOutTheirLastPixel) {
  for (ULONG format : {BMF_1BPP, BMF_8BPP}) {
    Bitmap bitmap(5, 4, format);
    Brush black(0);
    ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &black, 0, 0, 4, 0, nullptr, R2_COPYPEN));
    ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &black, 0, 1, 3, 3, nullptr, R2_COPYPEN));
    EXPECT_EQ(bitmap.Picture(),
              "####.\n"
              "#....\n"
              ".##..\n"
              ".....\n");
  }
}

TEST(EngineLines, MixesCombineWithTheDestination) {
  Bitmap bitmap(4, 1, BMF_1BPP);
  bitmap.Draw("##..");
  Brush black(0);
  ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &black, 0, 0, 4, 0, nullptr, R2_NOT));
  EXPECT_EQ(bitmap.Picture(), "..##\n");
}

TEST(EnginePaths, FillsByAlternateAndWindingRules) {
  // Two overlapping squares drawn the same way round: the overlap is a hole
  // by the alternate rule and filled by the winding rule.
  Path path;
  AddBox(path, 0, 0, 4, 4);
  AddBox(path, 2, 2, 6, 6);
  for (ULONG format : {BMF_1BPP, BMF_8BPP}) {
    Bitmap alternate(6, 6, format), winding(6, 6, format);
    Brush black(0);
    ASSERT_TRUE(EngFillPath(alternate.so(), &path, nullptr, &black, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    ASSERT_TRUE(EngFillPath(winding.so(), &path, nullptr, &black, nullptr, R2_COPYPEN, FP_WINDINGMODE));
    EXPECT_EQ(alternate.Picture(),
              "####..\n"
              "####..\n"
              "##..##\n"
              "##..##\n"
              "..####\n"
              "..####\n");
    EXPECT_EQ(winding.Picture(),
              "####..\n"
              "####..\n"
              "######\n"
              "######\n"
              "..####\n"
              "..####\n");
  }
}

TEST(EnginePaths, EnumerationAndBounds) {
  Path path;
  path.MoveTo(Fix(1, 2));
  path.LineTo(Fix(5, 2));
  path.BezierTo(Fix(6, 3), Fix(6, 4), Fix(5, 5));
  path.CloseFigure();
  RECTFX bounds;
  PATHOBJ_vGetBounds(&path, &bounds);
  EXPECT_EQ(bounds.xLeft, LTOFX(1));
  EXPECT_EQ(bounds.yTop, LTOFX(2));
  EXPECT_EQ(bounds.xRight, LTOFX(6));
  EXPECT_EQ(bounds.yBottom, LTOFX(5));
  EXPECT_EQ(path.cCurves, 2u);
  EXPECT_TRUE(path.fl & PO_BEZIERS);
  PATHOBJ_vEnumStart(&path);
  PATHDATA data;
  EXPECT_TRUE(PATHOBJ_bEnum(&path, &data));
  EXPECT_EQ(data.flags, static_cast<FLONG>(PD_BEGINSUBPATH));
  EXPECT_EQ(data.count, 2u);
  EXPECT_FALSE(PATHOBJ_bEnum(&path, &data));
  EXPECT_EQ(data.flags, static_cast<FLONG>(PD_BEZIERS | PD_CLOSEFIGURE | PD_ENDSUBPATH));
  EXPECT_EQ(data.count, 3u);
  EXPECT_EQ(data.pptfx[2].x, LTOFX(5));
}

// Lines of geometric pens run through pixel centres; a flat end on a centre takes that pixel.
TEST(EnginePaths, WideStrokesCoverThePenWidth) {
  Path path;
  path.MoveTo(Fix(1, 3));
  path.LineTo(Fix(7, 3));
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC;
  wide.iEndCap = ENDCAP_BUTT;
  wide.elWidth.e = 3;
  Bitmap bitmap(9, 7, BMF_8BPP);
  Brush black(0);
  ASSERT_TRUE(EngStrokePath(bitmap.so(), &path, nullptr, nullptr, &black, nullptr, &wide, R2_COPYPEN));
  EXPECT_EQ(bitmap.Picture(),
            ".........\n"
            ".........\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".........\n"
            ".........\n");
}

TEST(EngineText, GlyphsOpaqueBoxAndUnderline) {
  Font font;
  font.AddGlyph(7, POINTL{0, -3}, SIZEL{3, 3}, {0xA0, 0x40, 0xA0});  // an X above the baseline
  String string = String::Of(font, {{7, POINTL{1, 4}}, {7, POINTL{5, 4}}});
  EXPECT_EQ(string.cGlyphs, 2u);
  EXPECT_EQ(string.rclBkGround.left, 1);
  EXPECT_EQ(string.rclBkGround.top, 1);
  EXPECT_EQ(string.rclBkGround.right, 8);
  EXPECT_EQ(string.rclBkGround.bottom, 4);
  for (ULONG format : {BMF_1BPP, BMF_8BPP}) {
    Bitmap bitmap(9, 6, format);
    bitmap.Fill(0);
    Brush black(0), white(format == BMF_1BPP ? 1 : 255);
    RECTL opaque{0, 0, 9, 5};
    RECTL extra[] = {{1, 4, 8, 5}, {0, 0, 0, 0}};
    ASSERT_TRUE(EngTextOut(bitmap.so(), &string, &font, nullptr, extra, &opaque, &black, &white, nullptr, R2_COPYPEN));
    EXPECT_EQ(bitmap.Picture(),
              ".........\n"
              ".#.#.#.#.\n"
              "..#...#..\n"
              ".#.#.#.#.\n"
              ".#######.\n"
              "#########\n");
  }
}

TEST(EngineText, GlyphsComeFromTheFontWhenThePositionsHaveNone) {
  Font font;
  font.AddGlyph(3, POINTL{0, 0}, SIZEL{2, 1}, {0xC0});
  GLYPHPOS position{3, nullptr, POINTL{1, 0}};
  String string;
  string.cGlyphs = 1;
  string.pgp = &position;
  Bitmap bitmap(4, 1, BMF_8BPP);
  Brush black(0);
  ASSERT_TRUE(EngTextOut(bitmap.so(), &string, &font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, R2_COPYPEN));
  EXPECT_EQ(bitmap.Picture(), ".##.\n");
}

TEST(EngineClips, ComplexClipsEnumerateInPortions) {
  Clip clip = Clip::Of({RECTL{0, 0, 1, 1}, RECTL{2, 0, 3, 1}, RECTL{0, 2, 4, 3}});
  EXPECT_EQ(clip.iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip.rclBounds.right, 4);
  EXPECT_EQ(CLIPOBJ_cEnumStart(&clip, FALSE, CT_RECTANGLES, CD_ANY, 0), 3u);
  struct {
    ULONG c;
    RECTL arcl[2];
  } portion;
  EXPECT_TRUE(CLIPOBJ_bEnum(&clip, sizeof(portion), reinterpret_cast<ULONG*>(&portion)));
  EXPECT_EQ(portion.c, 2u);
  EXPECT_EQ(portion.arcl[1].left, 2);
  EXPECT_FALSE(CLIPOBJ_bEnum(&clip, sizeof(portion), reinterpret_cast<ULONG*>(&portion)));
  EXPECT_EQ(portion.c, 1u);
  EXPECT_EQ(portion.arcl[0].bottom, 3);

  CLIPOBJ_cEnumStart(&clip, FALSE, CT_RECTANGLES, CD_LEFTUP, 0);
  EXPECT_TRUE(CLIPOBJ_bEnum(&clip, sizeof(portion), reinterpret_cast<ULONG*>(&portion)));
  EXPECT_EQ(portion.arcl[0].top, 2);  // the bottom row first
  EXPECT_EQ(portion.arcl[1].left, 2);  // then the upper row from the right
  EXPECT_FALSE(CLIPOBJ_bEnum(&clip, sizeof(portion), reinterpret_cast<ULONG*>(&portion)));
  EXPECT_EQ(portion.arcl[0].left, 0);

  CLIPOBJ* rect = EngCreateClip();
  rect->rclBounds = RECTL{1, 2, 3, 4};
  EXPECT_EQ(CLIPOBJ_cEnumStart(rect, FALSE, CT_RECTANGLES, CD_ANY, 0), 1u);
  EXPECT_FALSE(CLIPOBJ_bEnum(rect, sizeof(portion), reinterpret_cast<ULONG*>(&portion)));
  EXPECT_EQ(portion.c, 1u);
  EXPECT_EQ(portion.arcl[0].top, 2);
  EngDeleteClip(rect);
}

// A driver's brush realisation as BRUSHOBJ_pvGetRbrush reaches it.
ULONG realizedHatch = 0;
BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch) {
  realizedHatch = hatch;
  if (hatch == HS_CROSS) return FALSE;
  auto* mine = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 16));
  mine[0] = 0xB00B;
  pbo->pvRbrush = mine;
  return TRUE;
}

TEST(EngineBrushes, RealisationGoesToTheDriverOnce) {
  Device device;
  device.functions[INDEX_DrvRealizeBrush] = reinterpret_cast<PFN>(reinterpret_cast<void*>(&RealizeBrush));
  HDEV hdev = RegisterDevice(&device);
  HSURF surface = EngCreateDeviceSurface(nullptr, SIZEL{8, 8}, BMF_8BPP);
  EngAssociateSurface(surface, hdev, 0);
  Brush hatch = Brush::Pattern(1, 1, {0});
  hatch.target = EngLockSurface(surface);
  hatch.hatch = HS_VERTICAL;
  auto* realized = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(&hatch));
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(realized[0], 0xB00Bu);
  EXPECT_EQ(realizedHatch, static_cast<ULONG>(HS_VERTICAL));
  realizedHatch = 99;
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&hatch), realized);
  EXPECT_EQ(realizedHatch, 99u);

  Brush refused = Brush::Pattern(1, 1, {0});
  refused.target = hatch.target;
  refused.hatch = HS_CROSS;
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&refused), nullptr);
  Brush solid(3);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&solid), nullptr);
  EngUnlockSurface(hatch.target);
  EngDeleteSurface(surface);
  UnregisterDevice(hdev);
}

TEST(EngineXlate, TablesAndPalettes) {
  Xlate xlate = Xlate::Between({0x000000, 0xFFFFFF, 0x808080}, {0xFFFFFF, 0x000000});
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate, 0), 1u);
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate, 1), 0u);
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate, 7), 0u);  // beyond the table
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 7), 7u);
  ULONG palette[2] = {};
  EXPECT_EQ(XLATEOBJ_cGetPalette(&xlate, XO_SRCPALETTE, 0, nullptr), 3u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(&xlate, XO_SRCPALETTE, 2, palette), 2u);
  EXPECT_EQ(palette[1], 0xFFFFFFu);
}

TEST(EngineGradients, RectanglesRunFromColourToColour) {
  Bitmap bitmap(4, 1, BMF_8BPP);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 1, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(EngGradientFill(bitmap.so(), nullptr, nullptr, v, 2, &r, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(PixelAt(*bitmap.so(), 0, 0), 31u);
  EXPECT_EQ(PixelAt(*bitmap.so(), 3, 0), 223u);
  GRADIENT_RECT bad{0, 5};
  EXPECT_FALSE(EngGradientFill(bitmap.so(), nullptr, nullptr, v, 2, &bad, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
}

TEST(EngineBlends, TransparentAndConstantAlpha) {
  Bitmap source(2, 1, BMF_8BPP), dest(2, 1, BMF_8BPP);
  source.Draw("#.");
  dest.Fill(100);
  RECTL d{0, 0, 2, 1}, s{0, 0, 2, 1};
  ASSERT_TRUE(EngTransparentBlt(dest.so(), source.so(), nullptr, nullptr, &d, &s, 255, 0));
  EXPECT_EQ(PixelAt(*dest.so(), 0, 0), 0u);
  EXPECT_EQ(PixelAt(*dest.so(), 1, 0), 100u);
  dest.Fill(100);
  BLENDOBJ half{{AC_SRC_OVER, 0, 128, 0}};
  ASSERT_TRUE(EngAlphaBlend(dest.so(), source.so(), nullptr, nullptr, &d, &s, &half));
  EXPECT_EQ(PixelAt(*dest.so(), 0, 0), 49u);
  EXPECT_EQ(PixelAt(*dest.so(), 1, 0), 177u);
}

TEST(EnginePlgBlt, AQuarterTurnParallelogram) {
  Bitmap source(2, 1, BMF_8BPP), dest(2, 2, BMF_8BPP);
  source.Draw("#.");
  // Upper left at (1, 0), upper right at (1, 2), lower left at (0, 0): the row runs down.
  POINTFIX corners[3] = {Fix(1, 0), Fix(1, 2), Fix(0, 0)};
  RECTL s{0, 0, 2, 1};
  ASSERT_TRUE(EngPlgBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, corners, &s, nullptr, COLORONCOLOR));
  EXPECT_EQ(dest.Picture(), "#.\n..\n");
}

}  // namespace
}  // namespace korla::gdi::engine
