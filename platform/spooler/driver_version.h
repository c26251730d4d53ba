// The version a driver file gives itself: the file version of its version
// resource (RT_VERSION 1, a VS_VERSIONINFO whose value is VS_FIXEDFILEINFO).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::spooler {

// dwFileVersionMS in the high and dwFileVersionLS in the low half; 0 when the
// file cannot be loaded or has no sound version resource.
ULONGLONG DriverFileVersion(std::u16string_view windowsPath);

// The file version that the bytes of a version resource hold, as above; 0
// when the record, its key or its value does not fit in the bytes and in
// the lengths the record gives, or the value is not a VS_FIXEDFILEINFO.
KORLA_EXPORT ULONGLONG FileVersionOfRecord(std::span<const std::byte> record);

}  // namespace korla::spooler
