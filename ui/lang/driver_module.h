// The driver user interface's own module: its handle and its folder, where
// the language DLLs are.
#pragma once

#include <string>

#include "platform/kernel/types.h"

namespace korla::ui {

HMODULE DriverModuleHandle();
void SetDriverModuleHandle(HMODULE module);

// The folder of this module with its trailing separator, at most 260
// characters; empty when the module's path cannot be read.
std::u16string DriverModuleFolder();

}  // namespace korla::ui
