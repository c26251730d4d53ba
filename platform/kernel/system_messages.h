// The system's message texts for the error codes the platform sets, as
// Windows words them in English.
#pragma once

#include <optional>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::kernel {

// The text of an error code, ending in "\r\n"; nothing for a code the
// system has no text for.
std::optional<std::u16string_view> SystemMessageText(DWORD code);

}  // namespace korla::kernel
