// What the tests of Aerobind.exe share: the wizard's message box found and
// answered as a person would.
#pragma once

#include <optional>

#include "platform/user/automation.h"
#include "platform/win32.h"

namespace aerobind::testing {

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
