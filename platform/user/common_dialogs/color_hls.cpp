/*
 * Converts between a COLORREF and the whole-number hue, luminance and saturation of Hls, each
 * division rounded. ToHls works from the largest and smallest of the three channels. FromHls
 * rebuilds those two extremes from luminance and saturation, then asks Primary for each channel at
 * the hue shifted by a third of the scale.
 */
#include "platform/user/common_dialogs/color_hls.h"

#include <algorithm>

#include "platform/gdi/gdi_types.h"

namespace korla::common_dialogs {
namespace {

constexpr int kRgbMax = 255;
constexpr int kGreyHue = kHlsMax * 2 / 3;

// One primary of a colour from the two magic values and a hue, rounded.
int Primary(int low, int high, int hue) {
  // FromHls shifts hues by ±80, so they arrive in -80..319; one wrap either way brings them back
  // into 0..240.
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  constexpr int sixth = kHlsMax / 6;
  int value = low;
  if (hue < sixth) value = low + ((high - low) * hue + kHlsMax / 12) / sixth;
  else if (hue < kHlsMax / 2) value = high;
  else if (hue < kHlsMax * 2 / 3) value = low + ((high - low) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / sixth;
  // Rescales 0..240 to 0..255, rounding half up: 240 gives 255 and 120 gives 128.
  return (value * kRgbMax + kHlsMax / 2) / kHlsMax;
}

}  // namespace

Hls ToHls(COLORREF color) {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  Hls hls;
  // For pure red (255,0,0), (255*240+255)/510 gives a luminance of 120.
  hls.luminance = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  if (high == low) {
    hls.hue = kGreyHue;
    return hls;
  }
  const int spread = high - low;
  hls.saturation = hls.luminance <= kHlsMax / 2 ? (spread * kHlsMax + (high + low) / 2) / (high + low)
                                                 : (spread * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
  auto delta = [&](int c) { return ((high - c) * (kHlsMax / 6) + spread / 2) / spread; };
  int hue = r == high ? delta(b) - delta(g) : g == high ? kHlsMax / 3 + delta(r) - delta(b) : kHlsMax * 2 / 3 + delta(g) - delta(r);
  if (hue < 0) hue += kHlsMax;
  // A hue of exactly 240 becomes 0.
  hls.hue = hue % kHlsMax;
  return hls;
}

COLORREF FromHls(const Hls& hls) {
  const int l = std::clamp(hls.luminance, 0, kHlsMax), s = std::clamp(hls.saturation, 0, kHlsMax);
  const int h = std::clamp(hls.hue, 0, kHlsMax - 1);
  if (s == 0) {
    const auto grey = static_cast<BYTE>(l * kRgbMax / kHlsMax);
    return RGB(grey, grey, grey);
  }
  const int high = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  // For hue 0, luminance 120 and saturation 240, high is 240 and low is 0, which gives
  // RGB(255,0,0).
  const int low = 2 * l - high;
  return RGB(static_cast<BYTE>(Primary(low, high, h + kHlsMax / 3)), static_cast<BYTE>(Primary(low, high, h)),
             static_cast<BYTE>(Primary(low, high, h - kHlsMax / 3)));
}

}  // namespace korla::common_dialogs
