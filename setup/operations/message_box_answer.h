// Tests' person at a message box: waits for it, checks its text, presses OK.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/user/automation.h"

namespace setup::testing {

inline void AnswerMessageBoxWithOk(const std::u16string& text) {
  HWND box = korla::automation::WaitForWindow(WC_DIALOG, nullptr);
  ASSERT_NE(box, nullptr);
  const auto content = korla::automation::ReadMessageBox(box);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->text, text);
  EXPECT_TRUE(korla::automation::AnswerMessageBox(box, IDOK));
}

}  // namespace setup::testing
