#include "platform/shell/command_processor_install.h"

#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"

namespace korla::shell {

bool InstallCommandProcessor() {
  return kernel::InstallProgram(KORLA_CMD, std::u16string(machine::kSystemDir) + u"\\cmd.exe");
}

}  // namespace korla::shell
