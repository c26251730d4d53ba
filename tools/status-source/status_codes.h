// The printer's status codes a person may send with "code N", each with what
// the status monitor makes of it, for the tool's help.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korla::status_source {

struct StatusCodeMeaning {
  std::uint32_t code;
  const char* meaning;
};

// Every code the monitor knows, ascending; any other code repeats the last status.
std::span<const StatusCodeMeaning> StatusCodes();

// The codes as the help lists them, a line each.
std::string StatusCodesHelp();

}  // namespace korla::status_source
