// Whole-raster operations on an 8-bit grey page: width x height bytes, rows
// back to back, 0 black to 255 white, top row first. Each works in place and
// returns false, changing nothing, for a missing or empty raster or when its
// work copy cannot be allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korla::render {

struct GreyRaster {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;

  std::size_t size() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
  bool valid() const { return pixels && width > 0 && height > 0; }
};

// A quarter turn through the work copy `work`, grown to the raster's size
// when smaller and kept by the caller, so that a job's pages turn in memory
// it already has; width and height swap.
bool TurnQuarter(GreyRaster& raster, bool clockwise, std::vector<std::uint8_t>& work);
bool TurnHalf(const GreyRaster& raster);
// Each row left to right.
bool MirrorRows(const GreyRaster& raster);
bool InvertPixels(const GreyRaster& raster);
// Any mix of the three above in one pass over the raster: a negative, and
// flips across (each row reversed) and down (the rows in reverse order); a
// half turn is both flips.
bool FlipAndInvert(const GreyRaster& raster, bool invert, bool across, bool down);

}  // namespace korla::render
