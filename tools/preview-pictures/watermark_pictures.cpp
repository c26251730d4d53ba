#include "tools/preview-pictures/watermark_pictures.h"

namespace korla::pictures {
namespace {

using namespace colours;

constexpr std::uint32_t kLine = 0xC8C8C8, kRed = 0xD04848, kSky = 0x80B8F0, kHill = 0x409040, kSun = 0xF0C020;

// A page of `w` x `h` framed in `edge`, with lines of grey text when `lines`.
Canvas Page(int w, int h, std::uint32_t edge, bool lines) {
  Canvas page(w, h);
  page.Frame(0, 0, w, h, edge);
  if (lines)
    for (int y = 5; y < h - 4; y += 4) page.Fill(4, y, w - 8, 1, kLine);
  return page;
}

// A small landscape picture with its top-left corner at (x, y): sky, a hill
// and the sun. Only white pixels of the page are painted when `blended`.
void Landscape(Canvas& page, int x, int y, bool blended) {
  Canvas picture(16, 12);
  picture.Fill(0, 0, 16, 12, kSky);
  for (int row = 0; row < 6; ++row) picture.Fill(7 - row, 6 + row, 2 * row + 2, 1, kHill);
  picture.Fill(11, 2, 3, 3, kSun);
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 16; ++i)
      if (!blended || page.At(x + i, y + j) == kWhite) page.Fill(x + i, y + j, 1, 1, picture.At(i, j));
}

// A short word of red block letters (three strokes) with its middle at (cx, cy).
void Word(Canvas& page, int cx, int cy) {
  for (int letter = 0; letter < 3; ++letter) {
    const int x = cx - 7 + letter * 5;
    page.Frame(x, cy - 3, 4, 6, kRed);
  }
}

}  // namespace

void DrawWatermarkPictures(const std::function<void(int id, const Canvas&)>& save) {
  // The page's text watermark: a word written up across the page.
  Canvas text = Page(30, 40, 0x404A58, true);
  for (int i = 0; i < 3; ++i) text.Line(5 + i, 32, 24 + i, 8, kRed);
  save(4032, text);

  Canvas bitmap = Page(30, 40, 0x404A59, true);
  Landscape(bitmap, 7, 14, false);
  save(4031, bitmap);

  // The angle: a base line, the text's line above it and the arc between.
  Canvas angle = Page(32, 24, 0x404A5A, false);
  angle.Fill(4, 19, 24, 1, kBlack);
  angle.Line(4, 19, 20, 4, kRed);
  angle.Line(13, 19, 13, 17, kGrey);
  angle.Line(13, 16, 11, 13, kGrey);
  save(4052, angle);

  Canvas centred = Page(36, 46, 0x404A5B, true);
  centred.Fill(8, 19, 21, 9, kWhite);
  Word(centred, 18, 23);
  save(4053, centred);

  // At a position: dotted guides from the left and top edges to the text.
  Canvas placed = Page(36, 46, 0x404A5C, false);
  for (int x = 2; x < 9; x += 2) placed.Fill(x, 14, 1, 1, kBlue);
  for (int y = 2; y < 10; y += 2) placed.Fill(16, y, 1, 1, kBlue);
  Word(placed, 16, 14);
  save(4054, placed);

  Canvas blended = Page(36, 46, 0x404A5D, true);
  Landscape(blended, 10, 17, true);
  save(4055, blended);

  // Centred: ticks at the middle of each edge point at the picture.
  Canvas middle = Page(36, 46, 0x404A5E, false);
  middle.Fill(17, 1, 2, 5, kBlue);
  middle.Fill(17, 40, 2, 5, kBlue);
  middle.Fill(1, 22, 5, 2, kBlue);
  middle.Fill(30, 22, 5, 2, kBlue);
  Landscape(middle, 10, 17, false);
  save(4056, middle);
}

}  // namespace korla::pictures
