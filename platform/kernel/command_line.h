// Windows command lines: splitting into arguments and quoting an argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::kernel {

// Splits a command line as CommandLineToArgvW does: the first argument runs to
// its closing quote or to the first control or space character; the others
// follow the rules of backslashes before quotes and "" inside quotes. An empty
// command line gives no arguments (CommandLineToArgvW then names the program).
KORLA_EXPORT std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// Quotes one argument so that SplitCommandLine gives it back unchanged.
KORLA_EXPORT std::u16string QuoteArgument(std::u16string_view argument);

}  // namespace korla::kernel
