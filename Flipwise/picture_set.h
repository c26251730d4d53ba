// The three frames of the turning-over animation, chosen by the printer
// model named in the driver name.
#pragma once

#include <array>
#include <string_view>

#include "platform/win32.h"

namespace flipwise {

using PictureSet = std::array<LPCWSTR, 3>;

// "BITMAP1" to "BITMAP3" for the models QX-T7731 and QX-T7730 (written
// exactly so), else "BITMAP7" to "BITMAP9".
const PictureSet& PictureSetOf(std::u16string_view driverName);

}  // namespace flipwise
