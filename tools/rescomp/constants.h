// The Windows constant names a script may use in styles and languages.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korla::rescomp {

std::optional<std::uint32_t> ConstantValue(std::string_view name);

}  // namespace korla::rescomp
