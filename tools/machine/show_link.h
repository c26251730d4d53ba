// Shows a shell link file of the machine: target, arguments, description,
// working directory and show command.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace korla::tools {

// The Windows path of a link file given either as a path of the machine
// ("C:\\...", "\\...") or as the host path of a file inside the machine's
// drives (absolute or relative to the current folder, as find shows it);
// nullopt for a host path outside them.
std::optional<std::u16string> LinkFilePath(std::string_view given);

// 0, or 1 when the file is not a link file.
int ShowLink(std::u16string_view windowsPath, std::ostream& out);

}  // namespace korla::tools
