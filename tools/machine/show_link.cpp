#include "tools/machine/show_link.h"

#include "platform/kernel/text.h"
#include "platform/shell/shell_link.h"

namespace korla::tools {

int ShowLink(std::u16string_view windowsPath, std::ostream& out) {
  const auto link = shell::ReadLinkFile(windowsPath);
  if (!link) return 1;
  out << "target: " << text::Utf16ToUtf8(link->target) << "\narguments: " << text::Utf16ToUtf8(link->arguments)
      << "\ndescription: " << text::Utf16ToUtf8(link->description) << "\nworking directory: " << text::Utf16ToUtf8(link->workingDirectory)
      << "\nshow command: " << link->showCommand << "\n";
  return 0;
}

}  // namespace korla::tools
