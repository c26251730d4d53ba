// What the driver user interface keeps for the whole module: its own handle
// and the driver name that keys the language setting in the registry.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::ui {

HMODULE DriverModuleHandle();
void SetDriverModuleHandle(HMODULE module);

// Empty until the first UI data is made; cut to 255 characters.
std::u16string DriverNameForLanguage();
void SetDriverNameForLanguage(std::u16string_view driverName);

// The folder of this module with its trailing separator, at most 260
// characters; empty when the module's path cannot be read.
std::u16string DriverModuleFolder();

}  // namespace korla::ui
