// How a child process of ours starts. The parent passes the command line,
// the program's Windows path, the current folder, the show flag and the
// inherited handles (each with its descriptor, left open across exec) in the
// child's environment; the child's copy of this library takes them over when
// it is loaded and clears them from its environment.
#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::kernel {

struct Launch {
  std::filesystem::path host;  // the file the host runs
  std::u16string program;      // its Windows path
  std::u16string commandLine;
  std::u16string currentDirectory;
  std::filesystem::path hostCurrentDirectory;
  std::vector<std::pair<HANDLE, int>> inherited;
  std::optional<WORD> showWindow;
  // STARTF_USESTDHANDLES: the descriptors that become the child's standard
  // input, output and error (-1: none, the null device); unset, it shares ours.
  std::optional<std::array<int, 3>> standard;
};

// Starts the child with fork and exec; its pid, or 0 with the last error set.
pid_t Spawn(const Launch& launch);

}  // namespace korla::kernel
