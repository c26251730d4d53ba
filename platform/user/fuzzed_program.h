// For fuzz targets that talk to another program: a machine in a temporary
// folder and a child process of it that goes with the fuzzer, however that
// ends, and takes the machine with it.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/kernel/machine.h"

namespace korla::testing {

// Makes the machine, the current one from now on, and runs `program` (which
// does not return) in a child of it; the child's process id.
inline pid_t StartFuzzedProgram(void (*program)()) {
  static std::filesystem::path root;
  static pid_t child = -1;
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  root = folder;
  machine::Create(root, {});
  ::setenv("KORLA_MACHINE", root.c_str(), 1);
  machine::Reload();
  child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::chdir(root.c_str()) != 0) std::_Exit(1);
    program();
    std::_Exit(1);
  }
  std::atexit([] {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  return child;
}

}  // namespace korla::testing
