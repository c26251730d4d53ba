// The page buffer: the 8-bit grey page the drawing hooks draw into, which is
// never made white as a whole between pages (see DrawnRows). Its pixels are
// reachable only through accessors that make ready what they hand out, so
// that no reader sees what an earlier page left in rows this page has not
// reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/drawn_rows.h"
#include "driver/grey_raster.h"
#include "platform/gdi/engine/winddi.h"

namespace korla::render {

// Rows to be read as they are: those flagged in `reachedRows`, or every row
// when it is empty; the others are white.
struct DrawnRaster {
  GreyRaster raster;
  std::span<const std::uint8_t> reachedRows;
};

class PageBuffer {
 public:
  // Takes `pixels`, `width` x `height` bytes whose contents are unknown (null: no buffer).
  void Attach(std::uint8_t* pixels, int width, int height);
  // Hands the memory back, to be freed; no buffer is left.
  std::uint8_t* Detach();
  bool IsAttached() const { return pixels_ != nullptr; }
  std::size_t bytes() const { return raster_.size(); }

  // The memory of the engine's bitmap over the buffer. The engine writes it
  // through the drawing hooks only, which call BeforeDrawing first, and reads
  // it as a source only after Whole.
  void* EngineBits() const { return pixels_; }

  // Before a drawing that writes no pixel outside `area` (see DrawnRows).
  void BeforeDrawing(RECTL area, bool overwritesArea) { drawn_.BeforeDrawing(pixels_, area, overwritesArea); }
  // The whole page, every pixel as this page made it (white where it drew
  // nothing), to be read or changed anywhere.
  GreyRaster Whole();
  // The pixels as `width` x `height` rows (the buffer's own shape, or
  // turned) with the rows this page reached; once the page is whole, or in
  // another shape (made whole then), every row.
  DrawnRaster Rows(int width, int height);
  // The page is sent: the next page has reached no row yet.
  void NextPage();

 private:
  std::uint8_t* pixels_ = nullptr;
  GreyRaster raster_;
  DrawnRows drawn_;
  bool whole_ = false;
};

}  // namespace korla::render
