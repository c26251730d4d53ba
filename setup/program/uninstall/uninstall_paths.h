// The self-deleting batch file the uninstaller writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace setup {

// The bytes of DelSelf.bat in the ANSI code page: it deletes the program,
// loops while the program is still there, then deletes itself. nullopt when
// a path does not survive the code page (its batch would loop for ever).
std::optional<std::string> SelfDeleteBatchText(std::u16string_view program, std::u16string_view batch);

}  // namespace setup
