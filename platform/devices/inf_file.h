// What the devices area reads from a driver INF: the hardware ids its models
// sections name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::devices {

// The hardware and compatible ids of every model line of the INF at a Windows
// path ([Manufacturer] entries and their decorated models sections), or
// nullopt when the file cannot be read or has no [Version] section.
KORLA_EXPORT std::optional<std::vector<std::u16string>> InfHardwareIds(std::u16string_view windowsPath);

}  // namespace korla::devices
