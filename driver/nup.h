// N-up imposition: every logical page of a 2-, 4- or 9-up job is stored as a
// cell in a temporary file; a sheet's worth of cells is laid out on the sheet
// in the chosen order and the sheet is sent as one physical page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "driver/grey_raster.h"
#include "driver/temp_file.h"

namespace korla::render {

inline constexpr int kMaxCells = 9;

struct NUpCell {
  std::uint32_t RowBytes = 0;  // 0: no cell stored in this slot
  std::uint32_t Rows = 0;
  std::uint32_t Bytes = 0;
  std::uint32_t FileOffset = 0;
  std::uint32_t Orientation = 0;  // of the job when the cell was stored, 1 portrait
};

// The job values the imposition uses.
struct NUpLayout {
  int pagesPerSheet = 4;          // 2, 4 or 9
  std::uint32_t pageOrderCode = 3;  // 1..6
  bool drawBorders = false;
  std::uint32_t twoUpFit = 1;     // 1..4, for 2 pages a sheet
  std::uint32_t orientation = 1;  // 1 portrait, 2 landscape
  int surfaceWidth = 0;
  int surfaceHeight = 0;
};

// 2 for 2 and 4 pages a sheet, 3 for 9, 1 otherwise.
int CellsPerLine(int pagesPerSheet);

class CellStore {
 public:
  bool Create();  // the cell file; false when it cannot be made
  bool IsOpen() const { return file_.IsOpen(); }
  void Remove();  // closes and deletes the cell file and forgets the cells

  // Stores the logical page `page` (RasterWidth x RasterHeight) as the next
  // cell: framed, turned and centred as the layout asks. `sheetWidth` and
  // `sheetHeight` become the sheet as the printer feeds it where the layout
  // turns the sheet. The page buffer may be turned in place. False, storing
  // nothing, when the cell does not fit, the store is full or a write fails.
  bool StoreCell(GreyRaster& page, const NUpLayout& layout, int& sheetWidth, int& sheetHeight);

  // Whether a sheet is to be composed: after a page when a sheet is full, at
  // the end of the document or at a reset when any cell is stored.
  bool SheetDue(int pagesPerSheet, bool endOfSheets) const;

  // Lays the stored cells out on `sheet` (white, SheetWidth x SheetHeight)
  // and, on success, empties the store. Never writes outside `sheet`. False
  // for an order code outside 1..6 or a failed cell read; the cells then stay.
  bool ComposeSheet(const NUpLayout& layout, const GreyRaster& sheet);

  int CellCount() const { return cellCount_; }
  const std::array<NUpCell, kMaxCells>& Cells() const { return cells_; }
  const std::u16string& path() const { return file_.path(); }

 private:
  bool Append(const std::uint8_t* raster, int rowBytes, int rows, std::uint32_t orientation);
  void Empty();

  TempFile file_;
  std::uint32_t fileOffset_ = 0;
  int cellCount_ = 0;
  std::array<NUpCell, kMaxCells> cells_{};
  std::vector<std::uint8_t> turnWork_;  // kept for the job's turned pages
};

}  // namespace korla::render
