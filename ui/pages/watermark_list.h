// The user's watermark list in the settings file, seeded with the built-in
// entries when it is empty.
#pragma once

#include <vector>

#include "platform/kernel/types.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// Built-in entry `index` (0 no watermark, 1 and 2 the text entries, 3 and 4
// the templates of new text and bitmap entries), not localised.
WatermarkData BuiltInWatermark(int index);

// Every stored watermark in store order; an empty store first gets built-in
// entries 0, 1 and 2, entry 0 under the language's name for it.
std::vector<WatermarkData> ReadWatermarkList(HMODULE language);

}  // namespace korla::ui
