// The version a driver file gives itself: the file version of its version
// resource (RT_VERSION 1, a VS_VERSIONINFO whose value is VS_FIXEDFILEINFO).
#pragma once

#include <string_view>

#include "platform/kernel/types.h"

namespace korla::spooler {

// dwFileVersionMS in the high and dwFileVersionLS in the low half; 0 when the
// file cannot be loaded or has no sound version resource.
ULONGLONG DriverFileVersion(std::u16string_view windowsPath);

}  // namespace korla::spooler
