// Where the watermark preview draws: the text's font height, turn, cells,
// frame and origin on the miniature page, and the tiles and grey levels of a
// bitmap watermark. Pure arithmetic, so that it can be checked by tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// The preview's text height in tenths of a point for a watermark of `size`
// points on a screen of `logPixelsX` dots per inch.
int PreviewFontHeight(int size, int logPixelsX);
// The font's escapement in tenths of a degree (0..3599) for an angle in degrees.
int WatermarkEscapement(int angle);

// What the text layout starts from: the record, the text's extent in its
// font, the page size and the drawing margins.
struct TextLayoutInput {
  const WatermarkData* Record;
  int TextLength;
  SIZE Extent;
  int PageWidth, PageHeight;
  POINT Margin;
};

inline constexpr int kMaxWatermarkCells = 4096;

struct TextLayout {
  int Escapement = 0;
  double Sin = 0, Cos = 1;  // absolute values
  bool TurnedBack = false;  // a negative angle
  int Cx = 0, Cy = 0;       // the text's extent, enlarged by its margins
  int Ex = 0, Ey = 0;       // italic and box margins
  int TurnedWidth = 0, TurnedHeight = 0;
  int LineWidth = 1;
  bool Circle = false;
  int CellWidth = 1, CellHeight = 1;  // the diameter both, for a circle
  int Dx = 0, Dy = 0;                 // the move of a placed watermark
  std::vector<POINT> Cells;           // corner of each cell
};

TextLayout LayOutTextWatermark(const TextLayoutInput& input);
// Where the text of the cell with corner `corner` starts.
POINT TextOrigin(const TextLayout& layout, POINT corner);
// The four corners of the turned box around the text.
std::array<POINT, 4> BoxCorners(const TextLayout& layout, POINT corner);
// The bounding box of the circle.
RECT CircleBox(const TextLayout& layout, POINT corner);
// The width of the frame's pen.
int FramePenWidth(int size);

// One stretch of the bitmap: the source rectangle onto the destination
// rectangle (left, top, width, height in both).
struct BitmapTile {
  int X, Y, Width, Height;
  int SourceX, SourceY, SourceWidth, SourceHeight;
};
struct BitmapPlan {
  std::vector<BitmapTile> Tiles;
  DWORD Rop = SRCCOPY;
};

inline constexpr int kMaxBitmapTiles = 1 << 16;

// The stretches that draw a bitmap of bw x bh pixels on the page rectangle;
// none for a scale below 2, tiles under one pixel or a position that draws
// nothing.
BitmapPlan PlanBitmapWatermark(const WatermarkData& record, const RECT& page, int bw, int bh);
// The table that lightens the grey levels of a blended bitmap.
std::array<std::uint8_t, 256> BrighteningTable();
// The grey of a pixel given in blue, green, red.
std::uint8_t PixelGrey(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

}  // namespace korla::ui
