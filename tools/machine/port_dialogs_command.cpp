#include "tools/machine/port_dialogs_command.h"

#include "platform/kernel/text.h"
#include "platform/win32.h"

namespace korla::machine_tool {

int RunPortDialog(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 2) return 2;
  std::u16string name = text::Utf8ToUtf16(args[1]);
  BOOL result = FALSE;
  if (args[0] == "add-port")
    result = AddPortW(nullptr, nullptr, name.data());
  else if (args[0] == "configure-port")
    result = ConfigurePortW(nullptr, nullptr, name.data());
  else if (args[0] == "delete-port")
    result = DeletePortW(nullptr, nullptr, name.data());
  else
    return 2;
  if (result) return 0;
  out << args[0] << ": error " << GetLastError() << "\n";
  return 1;
}

}  // namespace korla::machine_tool
