// What the tests of Aerobind.exe share: the wizard's message box found as a
// person would, and pictures of the wizard compared with the expected ones.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/start_program.h"
#include "platform/user/automation.h"
#include "platform/user/picture_test_support.h"
#include "platform/win32.h"

namespace aerobind::testing {

using korla::testing::StartProgram;

// The message box the process shows over its wizard, once it shows one;
// nullptr once the process has ended without one.
inline HWND WaitForMessageBox(HANDLE process, HWND wizard) {
  HWND box = nullptr;
  korla::automation::WaitFor(
      [&] {
        for (const auto& w : korla::automation::ListWindows())
          if (w.processId == GetProcessId(process) && w.visible && w.handle != wizard && w.className == u"#32770") box = w.handle;
        return box != nullptr || WaitForSingleObject(process, 0) != WAIT_TIMEOUT;
      },
      INFINITE);
  return box;
}

// A picture of a window of the program, once its thread has settled, kept
// under `name` and compared with the expected one of testdata/.
inline void KeepPicture(HWND window, const std::string& name) {
  const auto dir = std::filesystem::path(KORLA_PICTURE_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(korla::automation::Settle(window));
  EXPECT_TRUE(korla::user::testing::LooksAsExpected(window, dir, name));
}

}  // namespace aerobind::testing
