// What the common dialog tests share: a person on another thread who drives
// the dialog this thread runs, the message boxes the dialog raises, and
// pictures compared with the expected ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {

class CommonDialogTest : public PersonTest {
 protected:
  void TearDown() override {
    PersonTest::TearDown();
    if (owner_) DestroyWindow(owner_);
  }
  HWND Owner() {
    if (!owner_) owner_ = MakeWindow(u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    return owner_;
  }
  HWND owner_ = nullptr;
};

// The message box a dialog shows: a visible dialog window that it owns.
inline HWND WaitForBoxOf(HWND dialog) {
  HWND box = nullptr;
  automation::WaitFor([&] {
    for (const auto& window : automation::ListWindows())
      if (window.visible && window.className == u"#32770" && GetWindow(window.handle, GW_OWNER) == dialog) {
        box = window.handle;
        return true;
      }
    return false;
  });
  return box;
}

}  // namespace korla::user::testing
