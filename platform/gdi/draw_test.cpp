#include <gtest/gtest.h>

#include <functional>

#include "platform/gdi/gdi_test_support.h"

namespace korla::gdi {
namespace {

using testing::DibDC;

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// Selects an object for the life of the scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_, old_;
};

TEST(Lines, CosmeticLinesLeaveOutTheirLastPixel) {
  DibDC dib(5, 4, 24);
  dib.Fill(kWhite);
  MoveToEx(dib.dc(), 0, 0, nullptr);
  LineTo(dib.dc(), 4, 0);
  MoveToEx(dib.dc(), 0, 1, nullptr);
  LineTo(dib.dc(), 3, 3);
  POINT current{};
  GetCurrentPositionEx(dib.dc(), &current);
  EXPECT_EQ(current.x, 3);
  EXPECT_EQ(dib.Picture(kBlack),
            "####.\n"
            "#....\n"
            ".##..\n"
            ".....\n")
      << testing::SaveOnFailure(dib, "lines");
}

TEST(Lines, StyledPensAlternateDashesAndGapsInTheBackgroundColour) {
  DibDC dib(12, 1, 24);
  dib.Fill(kWhite);
  Selected pen(dib.dc(), CreatePen(PS_DOT, 1, kBlack));
  SetBkColor(dib.dc(), kRed);
  MoveToEx(dib.dc(), 0, 0, nullptr);
  LineTo(dib.dc(), 12, 0);
  EXPECT_EQ(dib.Picture({{kBlack, '#'}, {kRed, 'r'}}), "###rrr###rrr\n");
  SetBkMode(dib.dc(), TRANSPARENT);
  dib.Fill(kWhite);
  LineTo(dib.dc(), 0, 0);  // right to left
  // The style starts at the first point (12, outside the bitmap) and the last pixel (0) is left out.
  EXPECT_EQ(dib.Picture({{kBlack, '#'}, {kWhite, '.'}}), "....###...##\n");
}

TEST(Lines, XorPenTwiceRestoresTheDestination) {
  DibDC dib(4, 1, 24);
  dib.Fill(RGB(10, 20, 30));
  Selected pen(dib.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
  SetROP2(dib.dc(), R2_XORPEN);
  const POINT points[2] = {{0, 0}, {4, 0}};
  Polyline(dib.dc(), points, 2);
  EXPECT_EQ(dib.Color(0, 0), RGB(245, 235, 225));
  Polyline(dib.dc(), points, 2);
  EXPECT_EQ(dib.Color(3, 0), RGB(10, 20, 30));
}

// With pen bits 11001100 over destination bits 10101010 each nibble meets
// all four (P, D) combinations, so R2_x leaves its truth table x - 1 in both nibbles.
TEST(Lines, EveryBinaryRopLeavesItsTruthTable) {
  DibDC dib(2, 1, 8);  // grey ramp: index i is grey i
  Selected pen(dib.dc(), CreatePen(PS_SOLID, 1, RGB(0xCC, 0xCC, 0xCC)));
  for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
    dib.Fill(RGB(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(SetROP2(dib.dc(), rop2), rop2 == R2_BLACK ? R2_COPYPEN : rop2 - 1);
    MoveToEx(dib.dc(), 0, 0, nullptr);
    LineTo(dib.dc(), 2, 0);
    EXPECT_EQ(dib.Raw(1, 0), static_cast<DWORD>((rop2 - 1) * 0x11)) << "R2 " << rop2;
  }
}

TEST(Lines, WideGeometricPensAreStrokedAroundTheLine) {
  DibDC dib(24, 16, 24);
  dib.Fill(kWhite);
  LOGBRUSH brush{BS_SOLID, kBlack, 0};
  Selected pen(dib.dc(), ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 5, &brush, 0, nullptr));
  MoveToEx(dib.dc(), 4, 8, nullptr);
  LineTo(dib.dc(), 20, 8);
  for (LONG y = 0; y < 16; ++y) EXPECT_EQ(dib.Color(12, y), y >= 6 && y <= 10 ? kBlack : kWhite) << "row " << y << testing::SaveOnFailure(dib, "wide");
  EXPECT_EQ(dib.Color(2, 8), kWhite);  // flat end
}

TEST(Lines, DashedGeometricPensScaleTheirDashesWithTheWidth) {
  DibDC dib(40, 8, 24);
  dib.Fill(kWhite);
  LOGBRUSH brush{BS_SOLID, kBlack, 0};
  Selected pen(dib.dc(), ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 4, &brush, 0, nullptr));
  MoveToEx(dib.dc(), 0, 4, nullptr);
  LineTo(dib.dc(), 40, 4);
  // Dashes of 12 and gaps of 4 from the centre of pixel 0; a pixel whose centre is a dash's end is covered.
  std::string row = dib.Picture(kBlack).substr(4 * 41, 40);
  EXPECT_EQ(row, "#############...#############...########") << testing::SaveOnFailure(dib, "dashes");
}

TEST(Shapes, RectangleFramesWithThePenAndFillsWithTheBrush) {
  DibDC dib(7, 6, 24);
  dib.Fill(kWhite);
  Selected pen(dib.dc(), CreatePen(PS_SOLID, 1, kRed));
  Selected brush(dib.dc(), CreateSolidBrush(kBlue));
  Rectangle(dib.dc(), 1, 1, 6, 5);  // right and bottom edges excluded
  EXPECT_EQ(dib.Picture({{kWhite, '.'}, {kRed, 'r'}, {kBlue, 'b'}}),
            ".......\n"
            ".rrrrr.\n"
            ".rbbbr.\n"
            ".rbbbr.\n"
            ".rrrrr.\n"
            ".......\n")
      << testing::SaveOnFailure(dib, "rectangle");
  // Without a pen the filled area is one pixel smaller on the right and bottom.
  dib.Fill(kWhite);
  SelectObject(dib.dc(), GetStockObject(NULL_PEN));
  Rectangle(dib.dc(), 1, 1, 6, 5);
  EXPECT_EQ(dib.Picture(kBlue), ".......\n.####..\n.####..\n.####..\n.......\n.......\n");
}

TEST(Shapes, EllipseFitsItsBoxSymmetrically) {
  DibDC dib(11, 11, 24);
  dib.Fill(kWhite);
  Selected brush(dib.dc(), CreateSolidBrush(kBlack));
  Ellipse(dib.dc(), 1, 1, 10, 10);
  std::string picture = dib.Picture(kBlack);
  EXPECT_EQ(picture.substr(5 * 12, 12), ".#########.\n") << picture;  // middle row spans the box
  EXPECT_EQ(dib.Color(1, 1), kWhite);                                // corners stay free
  EXPECT_EQ(dib.Color(9, 9), kWhite);
  for (LONG y = 0; y < 11; ++y)
    for (LONG x = 0; x < 11; ++x) EXPECT_EQ(dib.Color(x, y), dib.Color(10 - x, y)) << x << "," << y << "\n" << picture;
}

TEST(Shapes, FillFrameAndInvertRect) {
  DibDC dib(5, 4, 24);
  dib.Fill(kWhite);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{1, 0, 4, 3};
  FrameRect(dib.dc(), &r, red);
  EXPECT_EQ(dib.Picture(kRed), ".###.\n.#.#.\n.###.\n.....\n");
  RECT all{0, 0, 5, 4};
  FillRect(dib.dc(), &all, red);
  RECT corner{0, 0, 1, 1};
  InvertRect(dib.dc(), &corner);
  EXPECT_EQ(dib.Color(0, 0), RGB(0, 255, 255));
  EXPECT_EQ(dib.Color(4, 3), kRed);
  DeleteObject(red);
}

// Two squares wound the same way: the inner one is a hole by the alternate
// rule and filled by the winding rule.
TEST(FillModes, AlternateLeavesNestedFiguresOpenWindingFillsThem) {
  const POINT points[8] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
  const INT counts[2] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    DibDC dib(9, 9, 8);
    dib.Fill(kWhite);
    SelectObject(dib.dc(), GetStockObject(NULL_PEN));
    SelectObject(dib.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(dib.dc(), mode);
    PolyPolygon(dib.dc(), points, counts, 2);
    EXPECT_EQ(dib.Color(4, 4), mode == WINDING ? kBlack : kWhite) << testing::SaveOnFailure(dib, "polypolygon");
    EXPECT_EQ(dib.Color(1, 1), kBlack);
    EXPECT_EQ(dib.Color(8, 8), kWhite);  // right and bottom edges are outside

    // The same figures through a path.
    dib.Fill(kWhite);
    BeginPath(dib.dc());
    Polygon(dib.dc(), points, 4);
    MoveToEx(dib.dc(), 2, 2, nullptr);
    LineTo(dib.dc(), 6, 2);
    LineTo(dib.dc(), 6, 6);
    LineTo(dib.dc(), 2, 6);
    CloseFigure(dib.dc());
    EndPath(dib.dc());
    EXPECT_EQ(GetPath(dib.dc(), nullptr, nullptr, 0), 8);
    ASSERT_TRUE(FillPath(dib.dc()));
    EXPECT_EQ(dib.Color(4, 4), mode == WINDING ? kBlack : kWhite);
    EXPECT_EQ(dib.Color(1, 1), kBlack);
    EXPECT_FALSE(FillPath(dib.dc()));  // the path is used up
  }
}

TEST(Paths, RecordedFiguresJoinAndMovesCollapse) {
  DibDC dib(8, 8, 24);
  BeginPath(dib.dc());
  MoveToEx(dib.dc(), 0, 0, nullptr);
  MoveToEx(dib.dc(), 1, 1, nullptr);  // replaces the bare move before it
  LineTo(dib.dc(), 5, 1);
  const POINT more[2] = {{5, 5}, {1, 5}};
  PolylineTo(dib.dc(), more, 2);
  CloseFigure(dib.dc());
  Rectangle(dib.dc(), 2, 2, 4, 4);
  EndPath(dib.dc());
  POINT points[16];
  BYTE types[16];
  ASSERT_EQ(GetPath(dib.dc(), points, types, 16), 8);
  const BYTE expected[8] = {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(types[i], expected[i]) << i;
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[3].y, 5);
}

TEST(Paths, StrokeAndFillPathDrawsOutlineAndInterior) {
  DibDC dib(6, 6, 24);
  dib.Fill(kWhite);
  Selected pen(dib.dc(), CreatePen(PS_SOLID, 1, kRed));
  Selected brush(dib.dc(), CreateSolidBrush(kBlue));
  BeginPath(dib.dc());
  MoveToEx(dib.dc(), 1, 1, nullptr);
  LineTo(dib.dc(), 4, 1);
  LineTo(dib.dc(), 4, 4);
  LineTo(dib.dc(), 1, 4);
  EndPath(dib.dc());
  EXPECT_EQ(dib.Picture(kRed), "......\n......\n......\n......\n......\n......\n");  // nothing drawn while recording
  ASSERT_TRUE(StrokeAndFillPath(dib.dc()));
  EXPECT_EQ(dib.Picture({{kWhite, '.'}, {kRed, 'r'}, {kBlue, 'b'}}),
            "......\n"
            ".rrrr.\n"
            ".rbbr.\n"
            ".rbbr.\n"
            ".rrrr.\n"
            "......\n")
      << testing::SaveOnFailure(dib, "path");
}

TEST(Brushes, HatchLinesInTheBrushColourAndBackgroundByMode) {
  DibDC dib(8, 8, 24);
  RECT all{0, 0, 8, 8};
  HBRUSH cross = CreateHatchBrush(HS_CROSS, kBlack);
  SetBkColor(dib.dc(), kRed);
  dib.Fill(kWhite);
  SelectObject(dib.dc(), GetStockObject(NULL_PEN));
  HGDIOBJ old = SelectObject(dib.dc(), cross);
  Rectangle(dib.dc(), 0, 0, 9, 9);
  EXPECT_EQ(dib.Picture({{kBlack, '#'}, {kRed, 'r'}, {kWhite, '.'}}),
            "rrrr#rrr\n"
            "rrrr#rrr\n"
            "rrrr#rrr\n"
            "rrrr#rrr\n"
            "########\n"
            "rrrr#rrr\n"
            "rrrr#rrr\n"
            "rrrr#rrr\n")
      << testing::SaveOnFailure(dib, "hatch");
  SetBkMode(dib.dc(), TRANSPARENT);
  dib.Fill(kWhite);
  FillRect(dib.dc(), &all, cross);
  EXPECT_EQ(dib.Color(0, 0), kWhite);
  EXPECT_EQ(dib.Color(4, 0), kBlack);
  SelectObject(dib.dc(), old);
  DeleteObject(cross);
}

TEST(Brushes, PatternBrushesTileFromTheBrushOrigin) {
  // A 2 x 2 monochrome checkerboard: 0 bits take the text colour, 1 bits the background colour.
  const BYTE rows[4] = {0x40, 0, 0x80, 0};  // 01 / 10
  HBITMAP pattern = CreateBitmap(2, 2, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);  // the brush keeps its own copy
  DibDC dib(4, 2, 24);
  SetTextColor(dib.dc(), kBlue);
  SetBkColor(dib.dc(), kRed);
  RECT all{0, 0, 4, 2};
  FillRect(dib.dc(), &all, brush);
  EXPECT_EQ(dib.Picture({{kBlue, 'b'}, {kRed, 'r'}}), "brbr\nrbrb\n");
  SetBrushOrgEx(dib.dc(), 1, 0, nullptr);
  FillRect(dib.dc(), &all, brush);
  EXPECT_EQ(dib.Picture({{kBlue, 'b'}, {kRed, 'r'}}), "rbrb\nbrbr\n");
  DeleteObject(brush);

  // A DIB pattern keeps its own colours.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
    DWORD rows[2];
  } dib2{{sizeof(BITMAPINFOHEADER), 2, -2, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 255, 0, 0}, {0, 0, 0, 0}}, {0x80, 0x40}};
  HBRUSH dibBrush = CreateDIBPatternBrushPt(&dib2, DIB_RGB_COLORS);
  ASSERT_NE(dibBrush, nullptr);
  SetBrushOrgEx(dib.dc(), 0, 0, nullptr);
  FillRect(dib.dc(), &all, dibBrush);
  EXPECT_EQ(dib.Picture({{kBlack, '#'}, {RGB(0, 255, 0), 'g'}}), "#g#g\ng#g#\n");
  DeleteObject(dibBrush);
}

TEST(Clipping, ClipRectanglesAndRegionsLimitDrawing) {
  DibDC dib(6, 4, 24);
  dib.Fill(kWhite);
  RECT all{0, 0, 6, 4};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(IntersectClipRect(dib.dc(), 1, 0, 5, 3), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(dib.dc(), 2, 1, 4, 2), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(dib.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.bottom, 3);
  FillRect(dib.dc(), &all, black);
  EXPECT_EQ(dib.Picture(kBlack),
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n")
      << testing::SaveOnFailure(dib, "clip");

  HRGN a = CreateRectRgn(0, 0, 2, 4), b = CreateRectRgn(4, 0, 6, 1);
  CombineRgn(a, a, b, RGN_OR);
  EXPECT_EQ(SelectClipRgn(dib.dc(), a), COMPLEXREGION);
  dib.Fill(kWhite);
  EXPECT_TRUE(PatBlt(dib.dc(), 0, 0, 6, 4, BLACKNESS));
  EXPECT_EQ(dib.Picture(kBlack), "##..##\n##....\n##....\n##....\n");
  SelectClipRgn(dib.dc(), nullptr);
  EXPECT_EQ(GetClipBox(dib.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 6);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Clipping, CombinedRegionsHoldExactlyThePointsOfTheOperation) {
  const RECT ra{0, 0, 6, 5}, rb{3, 2, 9, 8};
  struct {
    int mode;
    bool (*expect)(bool, bool);
  } cases[] = {{RGN_AND, [](bool a, bool b) { return a && b; }},
               {RGN_OR, [](bool a, bool b) { return a || b; }},
               {RGN_XOR, [](bool a, bool b) { return a != b; }},
               {RGN_DIFF, [](bool a, bool b) { return a && !b; }}};
  auto inside = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  for (auto c : cases) {
    HRGN a = CreateRectRgnIndirect(&ra), b = CreateRectRgnIndirect(&rb), out = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(out, a, b, c.mode);
    for (int y = -1; y < 10; ++y)
      for (int x = -1; x < 10; ++x)
        EXPECT_EQ(PtInRegion(out, x, y) != 0, c.expect(inside(ra, x, y), inside(rb, x, y))) << "mode " << c.mode << " at " << x << "," << y;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
}

TEST(Mapping, ModesScaleAndFlipLogicalUnits) {
  DibDC dib(100, 100, 24);
  HDC dc = dib.dc();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);

  SetMapMode(dc, MM_LOMETRIC);  // 0.1 mm, y up
  POINT p{254, -508};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 96);
  EXPECT_EQ(p.y, 192);

  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 20, 40, nullptr);
  SetWindowOrgEx(dc, 5, 0, nullptr);
  SetViewportOrgEx(dc, 1, 2, nullptr);
  p = POINT{6, 1};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 6);
  DPtoLP(dc, &p, 1);
  EXPECT_EQ(p.x, 6);
  EXPECT_EQ(p.y, 1);

  SetMapMode(dc, MM_ISOTROPIC);  // keeps one scale on both axes: the smaller
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 20, 40, nullptr);
  SIZE viewport{};
  GetViewportExtEx(dc, &viewport);
  EXPECT_EQ(viewport.cx, 20);
  EXPECT_EQ(viewport.cy, 20);
}

TEST(Mapping, WorldTransformAppliesBeforeThePageTransform) {
  DibDC dib(8, 8, 24);
  HDC dc = dib.dc();
  XFORM shift{1, 0, 0, 1, 2, 1};
  EXPECT_FALSE(SetWorldTransform(dc, &shift));  // needs the advanced mode
  SetGraphicsMode(dc, GM_ADVANCED);
  ASSERT_TRUE(SetWorldTransform(dc, &shift));
  XFORM twice{2, 0, 0, 2, 0, 0};
  ASSERT_TRUE(ModifyWorldTransform(dc, &twice, MWT_RIGHTMULTIPLY));  // shift, then scale
  SetViewportOrgEx(dc, 1, 0, nullptr);
  POINT p{1, 1};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0);  // not while the transform is set
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);

  // Drawing follows the transform: a 2 x 2 logical square becomes 4 x 4 device pixels.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  dib.Fill(kWhite);
  RECT r{1, 1, 3, 3};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dib.Picture(kBlack), "........\n........\n..####..\n..####..\n..####..\n..####..\n........\n........\n");
}

TEST(Mapping, RightToLeftLayoutMirrorsPositionsButNotGlyphs) {
  DibDC dib(6, 2, 24);
  dib.Fill(kWhite);
  EXPECT_EQ(SetLayout(dib.dc(), LAYOUT_RTL), 0u);
  EXPECT_EQ(GetLayout(dib.dc()), static_cast<DWORD>(LAYOUT_RTL));
  RECT r{0, 0, 2, 1};
  FillRect(dib.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetPixel(dib.dc(), 0, 1, kRed);
  EXPECT_EQ(dib.Picture({{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}}), "....##\n.....r\n");

  // Bitmaps are mirrored unless their orientation is preserved.
  DibDC source(2, 1, 24);
  source.Fill(kBlack);
  SetPixel(source.dc(), 0, 0, kRed);
  dib.Fill(kWhite);
  BitBlt(dib.dc(), 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY);
  SetLayout(dib.dc(), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  BitBlt(dib.dc(), 2, 0, 2, 1, source.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(dib.Picture({{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}}).substr(0, 7), "..r##r\n");
  SetLayout(dib.dc(), 0);
}

TEST(Mapping, EveryBitmapTransferIsMirroredInARightToLeftDCUnlessItKeepsItsOrientation) {
  // A 2 x 1 image, red then black, as a DC's bitmap and as a packed 32-bit DIB.
  DibDC source(2, 1, 24);
  source.Fill(kBlack);
  SetPixel(source.dc(), 0, 0, kRed);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const BYTE bits[8] = {0, 0, 255, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    DWORD layout;
    std::function<void(HDC)> draw;
    const char* expected;  // the 6-pixel row
  } cases[] = {
      {"BitBlt", LAYOUT_RTL, [&](HDC dc) { BitBlt(dc, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY); }, "....#r"},
      {"BitBlt, no mirroring", LAYOUT_RTL, [&](HDC dc) { BitBlt(dc, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY | NOMIRRORBITMAP); }, "....r#"},
      {"BitBlt, orientation preserved", LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED,
       [&](HDC dc) { BitBlt(dc, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY); }, "....r#"},
      {"StretchBlt", LAYOUT_RTL, [&](HDC dc) { StretchBlt(dc, 1, 0, 4, 1, source.dc(), 0, 0, 2, 1, SRCCOPY); }, ".##rr."},
      {"StretchBlt, no mirroring", LAYOUT_RTL,
       [&](HDC dc) { StretchBlt(dc, 1, 0, 4, 1, source.dc(), 0, 0, 2, 1, SRCCOPY | NOMIRRORBITMAP); }, ".rr##."},
      {"StretchDIBits", LAYOUT_RTL,
       [&](HDC dc) { StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY); }, "....#r"},
      {"StretchDIBits, no mirroring", LAYOUT_RTL,
       [&](HDC dc) { StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY | NOMIRRORBITMAP); }, "....r#"},
      {"SetDIBitsToDevice", LAYOUT_RTL, [&](HDC dc) { SetDIBitsToDevice(dc, 1, 0, 2, 1, 0, 0, 0, 1, bits, &info, DIB_RGB_COLORS); }, "...#r."},
      {"SetDIBitsToDevice, orientation preserved", LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED,
       [&](HDC dc) { SetDIBitsToDevice(dc, 1, 0, 2, 1, 0, 0, 0, 1, bits, &info, DIB_RGB_COLORS); }, "...r#."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDC dib(6, 1, 24);
    dib.Fill(kWhite);
    SetLayout(dib.dc(), c.layout);
    c.draw(dib.dc());
    EXPECT_EQ(dib.Picture({{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}}), std::string(c.expected) + "\n");
  }
}

TEST(Text, RightToLeftLayoutPutsLeftAlignedTextAtTheRight) {
  DibDC dib(80, 20, 24);
  dib.Fill(kWhite);
  HFONT font = CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old = SelectObject(dib.dc(), font);
  SetBkMode(dib.dc(), TRANSPARENT);
  SetLayout(dib.dc(), LAYOUT_RTL);
  TextOutW(dib.dc(), 0, 0, u"Ab", 2);
  SIZE extent{};
  GetTextExtentPoint32W(dib.dc(), u"Ab", 2, &extent);
  for (LONG y = 0; y < 20; ++y)
    for (LONG x = 0; x < 80 - extent.cx; ++x) ASSERT_EQ(dib.Color(x, y), kWhite) << x << "," << y;
  EXPECT_NE(dib.Picture(kBlack).find('#'), std::string::npos);
  SelectObject(dib.dc(), old);
  DeleteObject(font);
}

}  // namespace
}  // namespace korla::gdi
