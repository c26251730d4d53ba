// Starts a program of the machine, as the tests that drive programs through
// the automation interface do.
#pragma once

#include <string>

#include "platform/win32.h"

namespace korla::testing {

// Starts a program with this command line; its process handle, or nullptr.
inline HANDLE StartProgram(std::u16string line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

}  // namespace korla::testing
