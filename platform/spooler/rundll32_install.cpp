#include "platform/spooler/rundll32_install.h"

#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"

namespace korla::spooler {

bool InstallRundll32() {
  return kernel::InstallProgram(KORLA_RUNDLL32, std::u16string(machine::kSystemDir) + u"\\rundll32.exe");
}

bool InstallSpoolerService() {
  return kernel::InstallProgram(KORLA_SPOOLSV, std::u16string(machine::kSystemDir) + u"\\spoolsv.exe");
}

}  // namespace korla::spooler
