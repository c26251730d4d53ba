// Built-in watermark entry 0, "no watermark", as the process shows it: in the
// settings records it makes and in its watermark lists. The name is localised
// (string 146) once, by the language of the first call that gives one.
#pragma once

#include <string>

#include "platform/kernel/types.h"
#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// The language's name for the entry (string 146).
std::u16string NoWatermarkName(HMODULE language);
// The process's entry, its name localised by `language` unless an earlier
// call localised it.
WatermarkData LocalizedNoWatermark(HMODULE language);
// The process's entry, localised once a LocalizedNoWatermark call has been made.
WatermarkData ProcessNoWatermark();

}  // namespace korla::ui
