// Range repair of the driver's private block: every stored value outside its
// valid range gets its repair value.
#pragma once

#include <functional>
#include <string>

#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// Repairs the whole block in field order. `defaultFavoriteName` is asked only
// when FavoriteName is longer than 32 characters.
void RepairPrivateDevmode(PrivateDevmode& priv, const std::function<std::u16string()>& defaultFavoriteName);

void RepairWatermarkData(WatermarkData& watermark);
void RepairCustomPaperRecord(CustomPaperRecord& paper);

}  // namespace korla::ui
