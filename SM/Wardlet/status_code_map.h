// The printer's status codes that the monitor knows, each with its status
// class and the detail within that class.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win32.h"

namespace korla::wardlet {

struct StatusMapping {
  BYTE status;
  BYTE valueCode;
  bool operator==(const StatusMapping&) const = default;
};

// The code's class and detail; nullopt for a code that is not in the map.
std::optional<StatusMapping> StatusCodeMap(std::uint32_t code);

// The code with which the printer reports that its toner runs low.
inline constexpr std::uint32_t kTonerLowCode = 30120;

}  // namespace korla::wardlet
