#include "platform/testing/temp_machine.h"

#include <cstdlib>
#include <stdexcept>

namespace korla::testing {

TempMachine::TempMachine(const machine::Facts& facts) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "korla-machine-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  machine::Create(root_, facts);
  ::setenv("KORLA_MACHINE", root_.c_str(), 1);
  machine::Reload();
}

TempMachine::~TempMachine() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  ::unsetenv("KORLA_MACHINE");
  machine::Reload();
}

std::filesystem::path TempMachine::Host(std::u16string_view windowsPath) const {
  auto host = machine::MapPath(windowsPath);
  if (!host) throw std::runtime_error("path outside the machine");
  return *host;
}

void TempMachine::SetFacts(const machine::Facts& facts) {
  machine::WriteFacts(root_, facts);
  machine::Reload();
}

}  // namespace korla::testing
