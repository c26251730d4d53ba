// The box around a watermark's ink: the pixels of a grey raster other than 255.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace korla::render::testing {

struct InkBox {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  int centreX() const { return (left + right) / 2; }
  int centreY() const { return (top + bottom) / 2; }
  int height() const { return empty() ? 0 : bottom - top + 1; }
};

inline InkBox InkBoxOf(const std::vector<std::uint8_t>& raster, int width) {
  InkBox box;
  for (std::size_t i = 0; i < raster.size(); ++i) {
    if (raster[i] == 255) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  }
  return box;
}

}  // namespace korla::render::testing
