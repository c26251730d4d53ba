/*
 * Turns a watermark record and the preview page's size into drawing positions. LayOutTextWatermark
 * works out the turn, the enlarged text extent, the cell size and every cell corner once.
 * TextOrigin, BoxCorners and CircleBox then read that TextLayout for each corner to place the
 * text, its box or its circle. PlanBitmapWatermark separately lists the stretches that put a
 * bitmap on the page, and BrighteningTable and PixelGrey map pixels to lightened grey levels.
 * Doubles become ints through Trunc, which clamps them before converting.
 */
#include "ui/pages/watermark_geometry.h"

#include <algorithm>
#include <cmath>

namespace korla::ui {
namespace {

constexpr double kPi = 3.14159;

// Clamps to plus or minus 1e9 and then truncates toward zero, so a huge product gives a bounded
// int rather than an out-of-range conversion. NaN fails the first test and gives -1e9.
int Trunc(double value) {
  if (!(value > -1e9)) return -1000000000;  // NaN too
  return static_cast<int>(std::min(value, 1e9));
}

// Corner X of the single cell for a column kind: 0 left, 1 centre, 2 right.
int PlacedX(int kind, const TextLayout& layout, int width, int left) {
  const int cw = layout.CellWidth;
  const int right = width - left;
  switch (kind) {
    // When turned back, the text runs leftwards from its corner: BoxCorners negates x offsets and
    // CircleBox reaches to x - D. So each corner sits one cell further right; a left cell at left
    // + cw ends at left.
    case 0: return layout.TurnedBack ? left + cw : left;
    case 2: return layout.TurnedBack ? right : right - cw;
    default: return layout.TurnedBack ? width - (width - cw) / 2 : (width - cw) / 2;
  }
}

int PlacedY(int kind, const TextLayout& layout, int height, int top) {
  const int ch = layout.CellHeight;
  switch (kind) {
    case 0: return top;
    // The bottom row sits top pixels above the bottom edge: height 163, top 3 and ch 40 give 120.
    case 2: return height - top - ch;
    default: return (height - ch) / 2;
  }
}

// The column and row kinds of a position: 1..9 read like a keypad from the top left.
void PositionKinds(int position, int& column, int& row) {
  // Position 7 gives column 0 and row 2, the bottom left; 0, 10 or any other value gives the
  // centre.
  if (position >= 1 && position <= 9) {
    column = (position - 1) % 3;
    row = (position - 1) / 3;
  } else {
    column = 1;
    row = 1;
  }
}

}  // namespace

int PreviewFontHeight(int size, int logPixelsX) {
  // Sizes up to 24 use fixed heights: 12 gives 20 and any other gives 33. Above that, k grows with
  // size; 48 points at 96 dpi gives 1.38 * 95 / 96 * 48 = 65.55, truncated to 65. A logPixelsX
  // below 1 is taken as 1.
  if (size <= 24) return size == 12 ? 20 : 33;
  const double k = size == 36 ? 1.17 : size == 54 ? 1.31 : size >= 200 ? 1.41 : 1.38;
  return Trunc(k * 95 / std::max(logPixelsX, 1) * size);
}

// Negative angles wrap into 0..359 first: -45 gives 3150, and 360 gives 3600 % 3600 = 0.
int WatermarkEscapement(int angle) { return ((angle < 0 ? angle + 360 : angle) * 10) % 3600; }

TextLayout LayOutTextWatermark(const TextLayoutInput& input) {
  const WatermarkData& w = *input.Record;
  const int width = input.PageWidth, height = input.PageHeight;
  TextLayout layout;
  // Clamping to plus or minus 360 keeps the wrapped angle non-negative before the modulo.
  layout.Escapement = WatermarkEscapement(std::clamp<int>(w.Angle, -360, 360));
  const double a = layout.Escapement * kPi / 1800;
  // Only magnitudes are kept; the side of the turn is carried by TurnedBack. Both -45 (3150) and
  // 45 (450) give about 0.707 for each.
  layout.Sin = std::fabs(std::sin(a));
  layout.Cos = std::fabs(std::cos(a));
  // Any escapement above 900 counts, for example -45 (3150) or 100 (1000); the placement functions
  // then mirror x.
  layout.TurnedBack = layout.Escapement > 900;
  const double s = layout.Sin, c = layout.Cos;

  int cx = std::clamp<int>(input.Extent.cx, 0, 100000), cy = std::clamp<int>(input.Extent.cy, 0, 100000);
  int ex = 0, ey = 0;
  // Italic text above 24 points gets a margin on both sides. For cx 140 on a page 117 wide, 140 /
  // 117 = 1 is below 10, so ex = 140 / 14 = 10 and cx becomes 150. An extent ten or more page
  // widths wide gains only a hundredth.
  if (w.Italic && w.Size > 24) {
    const bool wide = width > 0 && cx / width >= 10;
    ex = wide ? cx / 100 : cx / 14;
    ey = wide ? cy / 100 : cy / 14;
    cx += ex;
    cy += ey;
  }
  // This is the bounding size of the turned rectangle: at 45 degrees, cx 100 and cy 20 give 120 *
  // 0.707, which truncates to 84.
  layout.TurnedWidth = Trunc(cx * c + cy * s);
  layout.TurnedHeight = Trunc(cy * c + cx * s);
  // The border line is size / 100 rounded, at least 1: 114 gives 1 and 250 gives 3. Both margins
  // grow by d - 1.
  const int d = w.Border >= 1 ? std::max(1, Trunc(w.Size / 100.0 + 0.5)) : 1;
  layout.LineWidth = d;
  const int left = input.Margin.x + d - 1, top = input.Margin.y + d - 1;

  if (w.Border == 1) {
    layout.Circle = true;
    const int n = input.TextLength;
    // The circle's diameter is the longer side plus a share that shrinks as the text gets longer:
    // 5 characters and m 160 add 160 / 16 = 10, for 170.
    const double q = n <= 1 ? 1.0 / 4 : n == 2 ? 1.0 / 3 : n == 3 ? 1.0 / 6 : 1.0 / 16;
    const int m = std::max(cx, cy);
    // An empty text still has a circle of one pixel, so that cells never vanish.
    layout.CellWidth = layout.CellHeight = std::max(1, m + Trunc(m * q + 0.5));
  } else {
    if (w.Border == 2) {
      // A box border adds a fifth of each side, rounded. It counts in both the extent and the
      // margin, so TextOrigin offsets the text inside the larger box.
      const int bx = Trunc(cx / 5.0 + 0.5), by = Trunc(cy / 5.0 + 0.5);
      cx += bx;
      ex += bx;
      cy += by;
      ey += by;
    }
    layout.CellWidth = std::max(1, Trunc(cx * c + cy * s));
    layout.CellHeight = std::max(1, Trunc(cy * c + cx * s));
  }
  layout.Cx = cx;
  layout.Cy = cy;
  layout.Ex = ex;
  layout.Ey = ey;
  const int cw = layout.CellWidth, ch = layout.CellHeight;

  if (w.Repeat) {
    // There is always one more cell than fits: width 117 with cw 40 gives 3 columns. The product
    // is taken in long long, and a grid larger than kMaxWatermarkCells gets no cells at all.
    const long long columns = std::max(width, 0) / cw + 1, rows = std::max(height, 0) / ch + 1;
    if (columns * rows <= kMaxWatermarkCells) {
      const int gap = w.Border != 0 ? d : 0;
      // The grid starts 3 pixels in, one cell further right when turned back because corners are
      // then right edges. Bordered cells have i + 1 gaps of the line width before cell i.
      const int x0 = layout.TurnedBack ? cw + 3 : 3, y0 = 3;
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
          layout.Cells.push_back({x0 + i * cw + (i + 1) * gap, y0 + j * ch + (j + 1) * gap});
    }
  } else {
    int column = 1, row = 1;
    PositionKinds(w.Position, column, row);
    layout.Cells.push_back({PlacedX(column, layout, width, left), PlacedY(row, layout, height, top)});
  }
  // Position 10 moves every cell by PosX and PosY percent away from the centre: PosX 75 on width
  // 117 gives 25 * 117 * 0.01 = 29.25, so 29.
  if (w.Position == 10) {
    layout.Dx = Trunc((w.PosX - 50) * width * 0.01);
    layout.Dy = Trunc((w.PosY - 50) * (height - ch + 7) * 0.01);
  }
  return layout;
}

POINT TextOrigin(const TextLayout& l, POINT corner) {
  const double s = l.Sin, c = l.Cos;
  const int X = corner.x, Y = corner.y;
  POINT origin{};
  // For a circle, the turned extent is centred in the D-by-D square, with half of each margin
  // turned into the offset.
  if (l.Circle) {
    const int D = l.CellWidth;
    if (!l.TurnedBack) {
      origin.x = X + (D - l.TurnedWidth) / 2 + Trunc(l.Ex * c / 2);
      origin.y = Y + D - (D - l.TurnedHeight) / 2 - Trunc(l.Ey * s / 2) - Trunc(l.Cy * c);
    } else {
      origin.x = X + (D - l.TurnedWidth) / 2 - D + Trunc(l.Ex * s / 2) + Trunc(l.Cy * s);
      origin.y = Y + (D - l.TurnedHeight) / 2 + Trunc(l.Ey * s / 2);
    }
  } else if (!l.TurnedBack) {
    origin.x = X + Trunc(l.Ey / 2 * s) + Trunc(l.Ex / 2 * c);
    origin.y = Y + Trunc(l.Ey / 2 * c) + Trunc((l.Cx - l.Ex / 2) * s);
  } else {
    origin.x = X - Trunc(l.Ey / 2 * s) - Trunc((l.Cx - l.Ex / 2) * c);
    origin.y = Y + Trunc(l.Ex / 2 * s) + Trunc(l.Ey / 2 * c);
  }
  // Dx and Dy are added last, as in BoxCorners and CircleBox, so the text, box and circle move
  // together.
  return {origin.x + l.Dx, origin.y + l.Dy};
}

std::array<POINT, 4> BoxCorners(const TextLayout& l, POINT corner) {
  const double s = l.Sin, c = l.Cos, cx = l.Cx, cy = l.Cy;
  // Offsets of the turned rectangle's four corners from the cell corner, as x and y pairs; x is
  // negated when turned back so the box grows leftwards.
  const double offsets[4][2] = {{0, cx * s}, {cx * c, 0}, {cx * c + cy * s, cy * c}, {cy * s, cx * s + cy * c}};
  std::array<POINT, 4> points{};
  for (int i = 0; i < 4; ++i) {
    const int dx = Trunc(offsets[i][0]);
    points[static_cast<std::size_t>(i)] = {corner.x + (l.TurnedBack ? -dx : dx) + l.Dx,
                                           corner.y + Trunc(offsets[i][1]) + l.Dy};
  }
  return points;
}

RECT CircleBox(const TextLayout& l, POINT corner) {
  const int D = l.CellWidth;
  const int x = corner.x + l.Dx, y = corner.y + l.Dy;
  // When turned back, the square reaches left of x, matching the right-edge corners PlacedX gives.
  return l.TurnedBack ? RECT{x - D, y, x, y + D} : RECT{x, y, x + D, y + D};
}

// 250 gives 2; any size up to 100 gives 1.
int FramePenWidth(int size) { return size <= 100 ? 1 : size / 100; }

BitmapPlan PlanBitmapWatermark(const WatermarkData& w, const RECT& page, int bw, int bh) {
  BitmapPlan plan;
  // A transparent bitmap is ANDed onto the page; otherwise it is copied.
  plan.Rop = w.Transparent ? SRCAND : SRCCOPY;
  const int pw = page.right - page.left, ph = page.bottom - page.top;
  // An empty plan is returned for a scale below 2, or for an empty bitmap or page.
  if (w.Scale < 2 || bw <= 0 || bh <= 0 || pw <= 0 || ph <= 0) return plan;
  const double longSide = std::max(pw, ph) + 1.0;
  // The tile size in page pixels grows with the bitmap's size, the page's longer side plus one,
  // and Scale.
  const auto sw = static_cast<float>((bw + 1.0) * longSide * 254 * w.Scale / 28512000);
  const auto sh = static_cast<float>((bh + 1.0) * longSide * 254 * w.Scale / 28512000);
  if (w.Repeat) {
    const int tileWidth = Trunc(sw), tileHeight = Trunc(sh);
    if (tileWidth < 1 || tileHeight < 1) return plan;
    // There is always one more tile than fits in each direction, counted with the float sizes.
    const long long columns = Trunc((pw + 1) / sw + 1), rows = Trunc((ph + 1) / sh + 1);
    // When a single tile is enough, it is centred on the page and cut to the page edges. The
    // source rectangle is cut by the same share.
    if (columns == 1 && rows == 1) {
      // One bitmap centred on the page, cut to the page.
      const double left = page.left + (pw - sw) / 2, top = page.top + (ph - sh) / 2;
      // These are source pixels per destination pixel, used to turn the cut edges back into bitmap
      // coordinates.
      const double perPixelX = (bw - 1) / sw + 0.005, perPixelY = (bh - 1) / sh + 0.005;
      const int x = std::max<int>(page.left, Trunc(left)), y = std::max<int>(page.top, Trunc(top));
      const int right = std::min<int>(page.right, Trunc(left + sw)), bottom = std::min<int>(page.bottom, Trunc(top + sh));
      if (right <= x || bottom <= y) return plan;
      // The source corner is kept inside the bitmap, and each source size is at least 1 and never
      // runs past the bitmap's edge.
      const int sx = std::clamp(Trunc((x - left) * perPixelX), 0, bw - 1);
      const int sy = std::clamp(Trunc((y - top) * perPixelY), 0, bh - 1);
      const int swidth = std::clamp(Trunc((right - x) * perPixelX), 1, bw - sx);
      const int sheight = std::clamp(Trunc((bottom - y) * perPixelY), 1, bh - sy);
      plan.Tiles.push_back({x, y, right - x, bottom - y, sx, sy, swidth, sheight});
      return plan;
    }
    // A grid of more than kMaxBitmapTiles draws nothing.
    if (columns * rows > kMaxBitmapTiles) return plan;
    // Each tile's corner is a multiple of the float size, truncated separately so rounding does
    // not add up. Each tile stretches the whole bitmap.
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i)
        plan.Tiles.push_back({page.left + Trunc(i * static_cast<double>(sw)), page.top + Trunc(j * static_cast<double>(sh)),
                              tileWidth, tileHeight, 0, 0, bw, bh});
    return plan;
  }
  int x = 0, y = 0;
  // A placed bitmap is one page-sized stretch; positions outside 1..10 draw nothing.
  switch (w.Position) {
    case 1: case 4: case 7: x = page.left + 3; break;
    case 2: case 5: case 8: x = page.left; break;
    case 3: case 6: case 9: x = -3; break;
    case 10: x = page.left + Trunc(0.33 * pw); break;
    default: return plan;
  }
  switch (w.Position) {
    case 1: case 2: case 3: y = page.top + 2; break;
    case 4: case 5: case 6: y = page.top; break;
    case 7: case 8: case 9: y = -3; break;
    default: y = page.top + Trunc(0.33 * ph); break;
  }
  // The centre position is always ANDed, even when Transparent is off.
  if (w.Position == 5) plan.Rop = SRCAND;
  plan.Tiles.push_back({x, y, pw, ph, 0, 0, bw, bh});
  return plan;
}

std::array<std::uint8_t, 256> BrighteningTable() {
  std::array<std::uint8_t, 256> table{};
  // Dividing by unit makes 255 map to 255 and 0 to 0; 128 becomes 205.
  const double unit = std::pow(255.0, 0.3125) / 255;
  for (int i = 0; i < 256; ++i)
    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(Trunc(std::pow(i, 0.3125) / unit), 0, 255));
  return table;
}

std::uint8_t PixelGrey(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  // The weights add up to 256, so shifting by 8 keeps white at 255 and never exceeds it.
  return static_cast<std::uint8_t>((74 * blue + 155 * green + 27 * red) >> 8);
}

}  // namespace korla::ui
