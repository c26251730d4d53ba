// What a page buffer holds row by row, so that it is never made white as a
// whole between pages: each row knows the columns where an earlier page may
// have left ink, and whether the page being drawn has reached it. A row the
// page has not reached is white on this page whatever its bytes hold; a row is
// made white (where ink may be) only when a drawing reaches it, and not where
// that drawing overwrites every pixel anyway.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/engine/winddi.h"

namespace korla::render {

class DrawnRows {
 public:
  // A buffer of `width` x `height` bytes whose contents are unknown: ink may
  // be anywhere, and no row is reached yet.
  void Reset(int width, int height);
  // Before a drawing that writes no pixel outside `area` (clipped to the
  // page here): rows it reaches for the first time this page are made white,
  // except the columns of `area` when the drawing overwrites every pixel of
  // `area` whatever was there.
  void BeforeDrawing(std::uint8_t* pixels, RECTL area, bool overwritesArea);
  // Makes the rows the page has not reached white, so that the buffer holds
  // the whole page, to be read or changed anywhere: every row counts as
  // reached and inked across its width.
  void Settle(std::uint8_t* pixels);
  // Per row, non-zero when the page has reached it: the other rows are white.
  std::span<const std::uint8_t> Reached() const { return reached_; }
  int width() const { return width_; }
  // The page is sent: the next page has reached no row yet.
  void NextPage();

 private:
  struct Columns {
    int left = 0, right = 0;  // empty when left >= right
  };
  void Whiten(std::uint8_t* row, int from, int to) const;

  int width_ = 0;
  std::vector<Columns> ink_;
  std::vector<std::uint8_t> reached_;
};

}  // namespace korla::render
