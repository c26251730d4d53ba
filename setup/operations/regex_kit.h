// Setup's regular-expression kit: patterns written in the POSIX-class style
// (a bare "[:xdigit:]" standing for one hexadecimal digit), compiled with
// std::regex and searched anywhere in a text.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace setup {

// The pattern compiled, its bare POSIX classes made bracket expressions;
// nothing when it does not compile.
std::optional<std::regex> CompilePattern(std::string_view pattern);
// Whether the pattern matches somewhere in the text; false when it does not compile.
bool SearchPattern(std::string_view pattern, std::string_view text);

}  // namespace setup
