#include "driver/nup.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "driver/cell_raster.h"

namespace korla::render {

namespace {

constexpr std::uint32_t kPortrait = 1;
constexpr int kBorderInset = 8;
constexpr int kBorderWidth = 5;

// Bands of the sheet from top to bottom, each listing cell numbers from left to right.
using Band = std::vector<int>;
using OrderTable = std::vector<Band>;

// The table of an order code for cells stored in portrait or landscape; empty for an unknown code.
OrderTable OrderTableFor(std::uint32_t code, bool portrait, bool fourUp) {
  switch (code) {
    case 1: return portrait ? OrderTable{{1}, {0}} : OrderTable{{0}, {1}};
    case 2: return portrait ? OrderTable{{0}, {1}} : OrderTable{{1}, {0}};
    case 3:
      if (fourUp) return portrait ? OrderTable{{0, 1}, {2, 3}} : OrderTable{{1, 3}, {0, 2}};
      return portrait ? OrderTable{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}} : OrderTable{{2, 5, 8}, {1, 4, 7}, {0, 3, 6}};
    case 4:
      if (fourUp) return portrait ? OrderTable{{0, 2}, {1, 3}} : OrderTable{{2, 3}, {0, 1}};
      return portrait ? OrderTable{{0, 3, 6}, {1, 4, 7}, {2, 5, 8}} : OrderTable{{6, 7, 8}, {3, 4, 5}, {0, 1, 2}};
    case 5:
      if (fourUp) return portrait ? OrderTable{{1, 0}, {3, 2}} : OrderTable{{0, 2}, {1, 3}};
      return portrait ? OrderTable{{2, 1, 0}, {5, 4, 3}, {8, 7, 6}} : OrderTable{{0, 3, 6}, {1, 4, 7}, {2, 5, 8}};
    case 6:
      if (fourUp) return portrait ? OrderTable{{2, 0}, {3, 1}} : OrderTable{{0, 1}, {2, 3}};
      return portrait ? OrderTable{{6, 3, 0}, {7, 4, 1}, {8, 5, 2}} : OrderTable{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    default: return {};
  }
}

}  // namespace

int CellsPerLine(int pagesPerSheet) {
  return pagesPerSheet == 2 || pagesPerSheet == 4 ? 2 : pagesPerSheet == 9 ? 3 : 1;
}

bool CellStore::Create() {
  Remove();
  return file_.Create(u"pn");
}

void CellStore::Remove() {
  file_.Remove();
  Empty();
}

void CellStore::Empty() {
  fileOffset_ = 0;
  cellCount_ = 0;
  cells_.fill({});
}

bool CellStore::Append(const std::uint8_t* raster, int rowBytes, int rows, std::uint32_t orientation) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(rows);
  if (cellCount_ >= kMaxCells || bytes == 0 || fileOffset_ + bytes > std::numeric_limits<std::uint32_t>::max())
    return false;
  if (!file_.WriteAt(fileOffset_, {raster, static_cast<std::size_t>(bytes)})) return false;
  cells_[static_cast<std::size_t>(cellCount_)] = {static_cast<std::uint32_t>(rowBytes), static_cast<std::uint32_t>(rows),
                                                  static_cast<std::uint32_t>(bytes), fileOffset_, orientation};
  fileOffset_ += static_cast<std::uint32_t>(bytes);
  ++cellCount_;
  return true;
}

bool CellStore::StoreCell(GreyRaster& page, const NUpLayout& layout, int& sheetWidth, int& sheetHeight) {
  if (!page.valid() || cellCount_ >= kMaxCells) return false;
  // A page too small for the frame goes without it.
  if (layout.drawBorders) DrawCellBorder(page.pixels, page.width, page.height, kBorderInset, kBorderWidth, 0);

  if (layout.pagesPerSheet != 2) {
    if (layout.orientation != kPortrait) {
      if (!TurnQuarter(page, false, turnWork_)) return false;
      sheetWidth = layout.surfaceHeight;
      sheetHeight = layout.surfaceWidth;
    }
    return Append(page.pixels, page.width, page.height, layout.orientation);
  }

  const std::uint32_t fit = layout.twoUpFit;
  if (fit < 1 || fit > 4) return false;
  if (fit <= 2) {
    if (!TurnQuarter(page, false, turnWork_)) return false;
  } else {
    sheetWidth = layout.surfaceHeight;
    sheetHeight = layout.surfaceWidth;
  }
  // Fits 1 and 4 centre the page in half the sheet's height, fits 2 and 3 across the sheet's width.
  const bool centreRows = fit == 1 || fit == 4;
  const int rowBytes = centreRows ? page.width : sheetWidth;
  const int rows = centreRows ? sheetHeight / 2 : page.height;
  if (rowBytes <= 0 || rows <= 0) return false;
  try {
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows));
    const bool centred = centreRows ? CentreRows(page.pixels, page.width, page.height, cell.data(), rows)
                                    : CentreColumns(page.pixels, page.width, page.height, cell.data(), rowBytes);
    return centred && Append(cell.data(), rowBytes, rows, layout.orientation);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CellStore::SheetDue(int pagesPerSheet, bool endOfSheets) const {
  return endOfSheets ? cellCount_ > 0 : cellCount_ >= pagesPerSheet;
}

bool CellStore::ComposeSheet(const NUpLayout& layout, const GreyRaster& sheet) {
  if (!sheet.valid()) return false;
  const OrderTable table = OrderTableFor(layout.pageOrderCode, cells_[0].Orientation == kPortrait,
                                         layout.pagesPerSheet == 4);
  if (table.empty()) return false;
  const auto stored = [&](int cell) { return cell < kMaxCells && cells_[static_cast<std::size_t>(cell)].RowBytes != 0; };

  std::vector<std::uint8_t> line;
  int row = 0;
  for (std::size_t b = 0; b < table.size(); ++b) {
    const Band& band = table[b];
    const auto first = std::find_if(band.begin(), band.end(), stored);
    if (first == band.end()) {
      row += sheet.height / CellsPerLine(layout.pagesPerSheet);  // a band without cells stays white
      continue;
    }
    const long long cw = cells_[static_cast<std::size_t>(*first)].RowBytes;
    const long long ch = cells_[static_cast<std::size_t>(*first)].Rows;
    long long lineBytes = 0;
    for (const int cell : band) lineBytes += stored(cell) ? cells_[static_cast<std::size_t>(cell)].RowBytes : cw;
    // Cells narrower or lower than the sheet are centred; what overflows at the right or bottom is cut.
    const long long spareWidth = lineBytes - sheet.width;
    const long long spareHeight = static_cast<long long>(table.size()) * ch - sheet.height;
    if (b == 0 && spareHeight < 0) row += static_cast<int>(-spareHeight / 2);
    const long long left = spareWidth < 0 ? -spareWidth / 2 : 0;
    for (long long i = 0; i < ch && row < sheet.height; ++i, ++row) {
      std::uint8_t* out = sheet.pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(sheet.width);
      long long x = left;
      for (const int cell : band) {
        if (!stored(cell)) {
          x += cw;
          continue;
        }
        const NUpCell& c = cells_[static_cast<std::size_t>(cell)];
        const long long visible = std::min<long long>(c.RowBytes, sheet.width - x);
        if (visible > 0 && i < c.Rows) {
          try {
            line.resize(c.RowBytes);
          } catch (const std::bad_alloc&) {
            return false;
          }
          if (!file_.ReadAt(c.FileOffset + static_cast<std::uint64_t>(i) * c.RowBytes, line)) return false;
          std::copy_n(line.begin(), visible, out + x);
        }
        x += c.RowBytes;
      }
    }
  }
  Empty();
  return true;
}

}  // namespace korla::render
