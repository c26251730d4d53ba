// What the tests of Aerobind.exe share: the wizard's message box found and
// answered as a person would.
#pragma once

#include <string>

#include "platform/user/automation.h"
#include "platform/win32.h"

namespace aerobind::testing {

// Starts a program with this command line; its process handle, or nullptr.
inline HANDLE StartProgram(std::u16string line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

// The message box the process shows over its wizard, once it shows one.
inline HWND WaitForMessageBox(HANDLE process, HWND wizard) {
  HWND box = nullptr;
  korla::automation::WaitFor([&] {
    for (const auto& w : korla::automation::ListWindows())
      if (w.processId == GetProcessId(process) && w.visible && w.handle != wizard && w.className == u"#32770") box = w.handle;
    return box != nullptr;
  });
  return box;
}

}  // namespace aerobind::testing
