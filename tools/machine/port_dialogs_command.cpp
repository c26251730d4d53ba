#include "tools/machine/port_dialogs_command.h"

#include <stdexcept>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "tools/common/windows_error.h"

namespace korla::machine_tool {

void RunPortDialog(const std::vector<std::string>& args, std::ostream&) {
  if (args.size() != 2) throw std::invalid_argument(args[0] + " takes one name");
  std::u16string name = text::Utf8ToUtf16(args[1]);
  BOOL result = FALSE;
  if (args[0] == "add-port")
    result = AddPortW(nullptr, nullptr, name.data());
  else if (args[0] == "configure-port")
    result = ConfigurePortW(nullptr, nullptr, name.data());
  else if (args[0] == "delete-port")
    result = DeletePortW(nullptr, nullptr, name.data());
  else
    throw std::invalid_argument("no port command \"" + args[0] + "\": add-port, configure-port or delete-port");
  if (!result)
    throw std::runtime_error(args[0] + " " + args[1] + " failed: " + tools::WindowsErrorText(GetLastError()) +
                             " (korla-machine printers lists the ports)");
}

}  // namespace korla::machine_tool
