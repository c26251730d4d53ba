// Shows a shell link file of the machine: target, arguments, description,
// working directory and show command.
#pragma once

#include <ostream>
#include <string_view>

namespace korla::tools {

// 0, or 1 when the file is not a link file.
int ShowLink(std::u16string_view windowsPath, std::ostream& out);

}  // namespace korla::tools
