// korla-preview-pictures OUTPUT_FOLDER ICON: draws the pictures of the picture
// DLL KVT30ResBmp.dll as BMP files and writes its resource script.
//
// The layout previews are found by asking the layout page's own choice
// (ChooseLayoutPreview) for every combination of settings, and each is drawn
// from the settings that choose it: the sheet in its orientation, the cells
// of the pages a sheet with their order numbers, a border around each cell,
// numbers turned over when the content is rotated, and short lines showing
// the pages' own orientation when it is mixed. Posters show their tiles and
// crop marks. The main page's duplex and collation pictures, the paper
// page's illustrations and the watermark page's pictures come with them.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ui/pages/advanced_preview.h"
#include "ui/pages/layout_preview.h"
#include "tools/preview-pictures/canvas.h"
#include "tools/preview-pictures/page_illustrations.h"
#include "tools/preview-pictures/watermark_pictures.h"

namespace {

namespace fs = std::filesystem;
using korla::pictures::Canvas;
using namespace korla::pictures::colours;

struct Sheet {
  int x, y, w, h;
};

// A sheet of paper in its orientation, inside a picture of 96 x 112.
Sheet DrawSheet(Canvas& canvas, bool landscape) {
  const Sheet sheet = landscape ? Sheet{8, 20, 80, 62} : Sheet{14, 8, 66, 88};
  canvas.Fill(sheet.x + 3, sheet.y + 3, sheet.w, sheet.h, kGrey);  // its shadow
  canvas.Fill(sheet.x, sheet.y, sheet.w, sheet.h, kWhite);
  canvas.Frame(sheet.x, sheet.y, sheet.w, sheet.h, kBlack);
  return sheet;
}

// The position of page `n` (0-based) among rows x cols cells in an order:
// 0 right then down, 1 down then right, 2 left then down, 3 down then left.
std::pair<int, int> CellOf(int n, int rows, int cols, int order) {
  const bool byColumn = order == 1 || order == 3, fromRight = order == 2 || order == 3;
  int row = byColumn ? n % rows : n / cols, col = byColumn ? n / rows : n % cols;
  if (fromRight) col = cols - 1 - col;
  return {row, col};
}

void DrawLayout(Canvas& canvas, bool landscape, int pages, int order, bool border, bool turned, bool mixed) {
  const Sheet sheet = DrawSheet(canvas, landscape);
  int rows = 1, cols = 1;
  if (pages == 2) (landscape ? rows : cols) = 2;
  if (pages == 4 || pages == 22) rows = cols = 2;
  if (pages == 9) rows = cols = 3;
  const int cellW = (sheet.w - 6) / cols, cellH = (sheet.h - 6) / rows;
  for (int n = 0; n < rows * cols; ++n) {
    // Two pages a sheet have orders 0 and 1: forwards or backwards.
    const auto [row, col] = pages == 2 ? CellOf(order == 1 ? rows * cols - 1 - n : n, rows, cols, 0) : CellOf(n, rows, cols, order);
    const int x = sheet.x + 3 + col * cellW, y = sheet.y + 3 + row * cellH;
    if (border) canvas.Frame(x + 1, y + 1, cellW - 2, cellH - 2, kBlack);
    // Lines of text across the cell, or along it when the pages lie the other way.
    for (int line = 0; line < 3; ++line) {
      if (mixed)
        canvas.Fill(x + 3 + line * 3, y + 3, 1, cellH - 6, kGrey);
      else
        canvas.Fill(x + 3, y + 3 + line * 3, cellW - 6, 1, kGrey);
    }
    const int number = pages == 22 ? 1 : n + 1;
    canvas.Digit(number, x + cellW / 2, y + cellH / 2 + 2, pages == 9 ? 2 : 3, turned, kBlue);
  }
  if (pages == 22)  // one page over four tiles: the cuts between them
    for (int i = 0; i < sheet.w; i += 4) canvas.Fill(sheet.x + i, sheet.y + sheet.h / 2, 2, 1, kBlack);
}

void DrawPoster(Canvas& canvas, bool landscape, bool turned, bool cropMarks, int type) {
  const Sheet sheet = DrawSheet(canvas, landscape);
  const int tiles = type + 2;
  canvas.Digit(1, sheet.x + sheet.w / 2, sheet.y + sheet.h / 2, 6, turned, kBlue);
  for (int t = 1; t < tiles; ++t) {
    for (int i = 0; i < sheet.h; i += 4) canvas.Fill(sheet.x + sheet.w * t / tiles, sheet.y + i, 1, 2, kBlack);
    for (int i = 0; i < sheet.w; i += 4) canvas.Fill(sheet.x + i, sheet.y + sheet.h * t / tiles, 2, 1, kBlack);
  }
  if (cropMarks)
    for (int cx : {sheet.x, sheet.x + sheet.w - 5})
      for (int cy : {sheet.y, sheet.y + sheet.h - 5}) {
        canvas.Fill(cx, cy + 2, 5, 1, kBlack);
        canvas.Fill(cx + 2, cy, 1, 5, kBlack);
      }
}

// Sheets side by side with page numbers: the duplex and collation pictures.
void DrawSheets(Canvas& canvas, const std::vector<int>& numbers, bool landscape, int binding) {
  const int count = static_cast<int>(numbers.size());
  const int w = landscape ? 34 : 26, h = landscape ? 26 : 34;
  for (int i = 0; i < count; ++i) {
    const int x = 4 + i * (w + 4), y = 10;
    canvas.Fill(x, y, w, h, kWhite);
    canvas.Frame(x, y, w, h, kBlack);
    canvas.Digit(numbers[static_cast<std::size_t>(i)], x + w / 2, y + h / 2, 3, false, kBlue);
    if (binding == 1) canvas.Fill(x, y, 2, h, kBlue);  // bound along the long edge
    if (binding == 2) canvas.Fill(x, y, w, 2, kBlue);  // along the short edge
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: korla-preview-pictures OUTPUT_FOLDER ICON\n";
    return 2;
  }
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  std::map<int, std::string> pictures;  // resource id, file name
  auto save = [&](int id, const Canvas& canvas) {
    const std::string name = "picture" + std::to_string(id) + ".bmp";
    canvas.Write(folder / name);
    pictures[id] = name;
  };

  for (SHORT orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE})
    for (SHORT pages : {1, 2, 4, 9, 22})
      for (SHORT order = 0; order <= 5; ++order)
        for (SHORT border : {0, 1})
          for (SHORT rotate = 0; rotate <= 3; ++rotate)
            for (SHORT mixedOrient : {0, 1, 2})
              for (SHORT poster : {0, 1})
                for (SHORT crop : {0, 1})
                  for (SHORT type : {0, 1, 2}) {
                    DEVMODEW pub{};
                    PrivateDevmode priv{};
                    pub.dmOrientation = orientation;
                    priv.MultipleUp = pages;
                    priv.PageOrder = order;
                    priv.PageBorder = border;
                    priv.Rotate = rotate;
                    priv.MixedOrient = mixedOrient;
                    priv.PosterPrint = poster;
                    priv.CropMarks = crop;
                    priv.PosterType = type;
                    const WORD id = korla::ui::ChooseLayoutPreview(pub, priv);
                    if (id == 0 || pictures.contains(id)) continue;
                    const bool landscape = orientation == DMORIENT_LANDSCAPE;
                    const bool mixed = pages > 1 && ((landscape && mixedOrient == 1) || (!landscape && mixedOrient == 2));
                    const bool turned = rotate == 3 || (rotate == 1 && (mixed != landscape)) || (rotate == 2 && (mixed == landscape));
                    Canvas canvas(96, 112);
                    if (poster)
                      DrawPoster(canvas, landscape, turned, crop, type);
                    else
                      DrawLayout(canvas, landscape, pages, pages == 4 || pages == 9 ? (order == 0 ? 0 : order - 2) : order,
                                 border, turned, mixed);
                    save(id, canvas);
                  }

  // The advanced options' sample page (888, one portrait page) with each effect.
  Canvas sample(96, 112);
  DrawLayout(sample, false, 1, 0, false, false, false);
  for (SHORT negative : {0, 1})
    for (SHORT turned : {0, 1})
      for (SHORT mirrored : {0, 1})
        if (const WORD id = korla::ui::AdvancedPreviewId(negative, turned, mirrored); !pictures.contains(id))
          save(id, sample.Transformed(negative, turned, mirrored));

  struct SheetPicture {
    int id;
    std::vector<int> numbers;
    bool landscape;
    int binding;
  };
  const SheetPicture sheets[] = {
      {631, {1}, false, 0},    {1056, {1}, true, 0},      {902, {1, 2}, false, 1},  {1058, {1, 2}, true, 1},
      {905, {1, 2}, false, 2}, {1057, {1, 2}, true, 2},   {903, {1, 2}, true, 1},
      {425, {1, 1, 2, 2}, false, 0}, {426, {1, 2, 1, 2}, false, 0}, {5021, {2, 2, 1, 1}, false, 0},
      {5008, {2, 1, 2, 1}, false, 0}, {4026, {1}, false, 0}, {4027, {1}, true, 0},
  };
  for (const SheetPicture& p : sheets) {
    Canvas canvas(static_cast<int>(p.numbers.size()) * 38 + 8, 54);
    DrawSheets(canvas, p.numbers, p.landscape, p.binding);
    save(p.id, canvas);
  }

  korla::pictures::DrawPageIllustrations(save);
  korla::pictures::DrawWatermarkPictures(save);

  std::ofstream script(folder / "KVT30ResBmp.rc");
  script << "// The pictures of the printer driver's user interface, drawn by korla-preview-pictures.\n"
            "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n\n"
            "1077 ICON \"" << argv[2] << "\"\n";
  for (const auto& [id, name] : pictures) script << id << " BITMAP \"" << name << "\"\n";
  return script ? 0 : 1;
}
