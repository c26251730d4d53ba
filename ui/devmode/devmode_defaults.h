// The default contents of the driver's settings record.
#pragma once

#include <string_view>

#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

inline constexpr std::u16string_view kNoWatermarkName = u"[No Watermark]";
inline constexpr std::u16string_view kDefaultTypeface = u"Times New Roman";

// Built-in watermark entry 0, "no watermark", before its name is localised.
WatermarkData NoWatermarkEntry();

// Zeroes the public part and sets the driver's defaults; `a4` chooses A4
// paper, otherwise Letter. A device name is cut to 31 characters.
void FillPublicDefaults(DEVMODEW& dm, LPCWSTR deviceName, bool a4);

// Zeroes the private block and sets its defaults, with the language's default
// favorite name and the (localised) built-in "no watermark" entry.
void FillPrivateDefaults(PrivateDevmode& priv, std::u16string_view favoriteName, const WatermarkData& noWatermark);

}  // namespace korla::ui
