// Hue, luminance and saturation as the colour dialog shows them: each on a
// scale of 0 to 240 (hue below 240), in whole numbers, so that the edits and
// the red, green and blue values convert back and forth.
#pragma once

#include "platform/kernel/types.h"

namespace korla::common_dialogs {

inline constexpr int kHlsMax = 240;

struct Hls {
  int hue = 0;
  int luminance = 0;
  int saturation = 0;
  bool operator==(const Hls&) const = default;
};

// Greys have no hue; they get two thirds of the scale, as on Windows.
Hls ToHls(COLORREF color);
COLORREF FromHls(const Hls& hls);

}  // namespace korla::common_dialogs
