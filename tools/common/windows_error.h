// Windows errors in words, for the messages of the tools.
#pragma once

#include <string>

#include "platform/kernel/types.h"

namespace korla::tools {

// The system's text for the error and its number, e.g. "The printer already
// exists. (Windows error 1802)"; the number alone for an error it has no text for.
std::string WindowsErrorText(DWORD error);

}  // namespace korla::tools
