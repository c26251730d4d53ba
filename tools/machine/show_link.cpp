/*
 * Turns a link file argument into a path of the machine and prints the link's fields. A
 * drive-letter or backslash path is taken as the machine's own path; any other path is taken as a
 * host path, made absolute and mapped into the machine.
 */
#include "tools/machine/show_link.h"

#include <filesystem>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/shell/shell_link.h"

namespace korla::tools {

std::optional<std::u16string> LinkFilePath(std::string_view given) {
  // Any letter followed by ':' counts as a drive, so "c:" and "C:x.lnk" both qualify. A path
  // starting with '\\' passes unchanged as well. Anything else, such as "drives/a.lnk", is made
  // absolute against the current folder before WindowsPathOf maps it.
  const bool driveLetter = given.size() >= 2 && given[1] == ':' &&
                           ((given[0] >= 'A' && given[0] <= 'Z') || (given[0] >= 'a' && given[0] <= 'z'));
  if (driveLetter || given.starts_with('\\')) return text::Utf8ToUtf16(given);
  std::error_code error;
  const auto host = std::filesystem::absolute(std::filesystem::path(given), error);
  if (error) return std::nullopt;
  return machine::WindowsPathOf(host);
}

int ShowLink(std::u16string_view windowsPath, std::ostream& out) {
  const auto link = shell::ReadLinkFile(windowsPath);
  // An unreadable or non-link file gives 1 and prints nothing; showCommand is printed as a number.
  if (!link) return 1;
  out << "target: " << text::Utf16ToUtf8(link->target) << "\narguments: " << text::Utf16ToUtf8(link->arguments)
      << "\ndescription: " << text::Utf16ToUtf8(link->description) << "\nworking directory: " << text::Utf16ToUtf8(link->workingDirectory)
      << "\nshow command: " << link->showCommand << "\n";
  return 0;
}

}  // namespace korla::tools
