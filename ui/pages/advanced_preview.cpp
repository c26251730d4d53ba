#include "ui/pages/advanced_preview.h"

#include <algorithm>

namespace korla::ui {

WORD AdvancedPreviewId(SHORT negative, SHORT rotate180, SHORT mirror) {
  if (negative < 0 || negative > 1 || rotate180 < 0 || rotate180 > 1 || mirror < 0 || mirror > 1) return 888;
  static constexpr WORD kIds[2][2][2] = {{{888, 5012}, {5010, 5016}}, {{5009, 5014}, {5013, 5018}}};
  return kIds[negative][rotate180][mirror];
}

int PreviewLevel(SHORT tonerSaving, SHORT thickness) { return tonerSaving ? 0 : thickness; }

void AdjustPreviewPixels(std::span<std::uint8_t> pixels, int rowBytes, int height, int level) {
  if (level != 0 && level != 2) return;
  if (rowBytes <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(rowBytes) * height) return;
  for (int row = 3; row < height - 2; ++row) {
    std::uint8_t* line = pixels.data() + static_cast<std::size_t>(row) * rowBytes;
    for (int offset = 9; offset < rowBytes - 6; offset += 3) {  // pixels start at multiples of 3
      std::uint8_t* pixel = line + offset;
      const int grey = (30 * pixel[2] + 59 * pixel[1] + 11 * pixel[0] + 50) / 100;
      if (grey == 255) continue;
      for (int i = 0; i < 3; ++i)
        pixel[i] = static_cast<std::uint8_t>(level == 0 ? std::min(pixel[i] + 120, 255) : std::max(pixel[i] - 40, 0));
    }
  }
}

}  // namespace korla::ui
