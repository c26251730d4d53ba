// Starts helper programs of a test as real processes of the test's machine.
#pragma once

#include <string>
#include <vector>

namespace korla::testing {

// Starts args[0] with the arguments that follow and this process's
// environment (so KORLA_MACHINE names the same machine); returns the pid or -1.
int Spawn(const std::vector<std::string>& args);
// Waits for a spawned process; its exit code, or -1 when it did not exit normally.
int Wait(int pid);

// What a finished program said.
struct Ran {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};
// Runs args[0] to its end like Spawn, its output kept; `environment` entries
// "NAME=value" set a variable for it, "NAME" alone removes one.
Ran Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

}  // namespace korla::testing
