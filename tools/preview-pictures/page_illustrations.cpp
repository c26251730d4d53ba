#include "tools/preview-pictures/page_illustrations.h"

namespace korla::pictures {
namespace {

using namespace colours;
constexpr std::uint32_t kDarkGrey = 0x606060, kLightGrey = 0xD0D0D0;
constexpr int kWidth = 72, kHeight = 56;

// A sheet seen from above, framed.
void Sheet(Canvas& canvas, int x, int y, int w, int h) {
  canvas.Fill(x, y, w, h, kWhite);
  canvas.Frame(x, y, w, h, kBlack);
}

Canvas PaperStack() {
  Canvas canvas(kWidth, kHeight);
  for (int i = 4; i >= 0; --i) Sheet(canvas, 14 + i * 2, 6 + i * 3, 40, 30);
  // The tray's front hides the stack's lower part.
  canvas.Fill(6, 34, 60, 16, kGrey);
  canvas.Frame(6, 34, 60, 16, kBlack);
  canvas.Fill(26, 40, 20, 3, kDarkGrey);  // the grip
  return canvas;
}

Canvas FeedDirection() {
  Canvas canvas(kWidth, kHeight);
  // The printer's slot, and the sheet below it on its way in.
  canvas.Fill(8, 4, 56, 5, kDarkGrey);
  canvas.Frame(8, 4, 56, 5, kBlack);
  Sheet(canvas, 22, 14, 28, 38);
  canvas.Fill(22, 14, 28, 2, kBlue);  // the edge that goes in first
  // The arrow along the way in.
  canvas.Fill(35, 24, 3, 22, kBlue);
  for (int row = 0; row < 6; ++row) canvas.Fill(36 - row, 18 + row, 1 + 2 * row, 1, kBlue);
  return canvas;
}

// Narrow enough for the watermark page's picture control.
Canvas Printer() {
  Canvas canvas(46, 50);
  Sheet(canvas, 12, 2, 22, 16);  // a printed sheet coming out at the top
  for (int line = 0; line < 3; ++line) canvas.Fill(15, 5 + line * 3, 16, 1, kGrey);
  canvas.Fill(3, 14, 40, 32, kLightGrey);
  canvas.Frame(3, 14, 40, 32, kBlack);
  canvas.Fill(9, 14, 28, 4, kDarkGrey);  // the output slot
  canvas.Fill(6, 36, 34, 7, kGrey);      // the paper tray
  canvas.Frame(6, 36, 34, 7, kBlack);
  canvas.Fill(34, 23, 5, 4, kBlue);  // the ready light
  return canvas;
}

}  // namespace

void DrawPageIllustrations(const std::function<void(int id, const Canvas&)>& save) {
  save(119, PaperStack());
  save(120, FeedDirection());
  save(901, Printer());
}

}  // namespace korla::pictures
