// The pages' key filter: which messages it swallows.
#include "setup/program/shared/key_filter.h"

#include <gtest/gtest.h>

#include "platform/user/user_types.h"

namespace setup {
namespace {

// Each case is checked twice, once with the frame's filter alone and once with the install choice
// page's keys, so P and the down arrow are swallowed only in the second column. Typed characters
// come as WM_CHAR and pass, even 'P', because only key-downs are tested. Alt+Enter passes because
// plain Enter counts only on WM_KEYDOWN.
TEST(KeyFilter, SwallowsKeyDownsOnlyAndPassesTypedCharacters) {
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // frame: expected without page keys; choicePage: expected with kChoicePageKeys.
    bool frame, choicePage;
  } cases[] = {
      {WM_KEYDOWN, VK_RETURN, 1, true, true},
      {WM_KEYDOWN, VK_ESCAPE, 1, true, true},
      {WM_KEYDOWN, VK_SPACE, 1, true, true},
      {WM_SYSKEYDOWN, 0x73, 0x20000001, true, true},  // Alt+F4
      {WM_KEYDOWN, 0x6D, 1, true, true},              // the keypad's minus
      {WM_KEYDOWN, 0x2D, 1, true, true},              // Insert
      {WM_KEYDOWN, 0x03, 1, true, true},              // Ctrl+Break
      {WM_KEYDOWN, 'A', 0x2000, true, true},
      {WM_KEYDOWN, 'P', 1, false, true},
      {WM_KEYDOWN, 0x28, 1, false, true},  // down arrow
      {WM_SYSKEYDOWN, VK_RETURN, 0x20000001, false, false},  // Alt+Enter is no plain Enter
      {WM_CHAR, 's', 1, false, false},
      {WM_CHAR, ' ', 1, false, false},
      {WM_CHAR, 'm', 1, false, false},
      {WM_CHAR, '-', 1, false, false},
      {WM_CHAR, '%', 1, false, false},
      {WM_CHAR, 'P', 1, false, false},
      {WM_KEYUP, VK_SPACE, 1, false, false},
      {WM_TIMER, 0x20, 0, false, false},
      {WM_LBUTTONDOWN, 0, 0x2000, false, false},
      {WM_KEYDOWN, 'S', 1, false, false},
  };
  for (const auto& c : cases) {
    // Zeroed, so fields the filter never reads hold no stray values.
    MSG message{};
    message.message = c.message;
    message.wParam = c.wParam;
    message.lParam = c.lParam;
    // The hex message and key name the failing case.
    EXPECT_EQ(IsFilteredKey(message), c.frame) << std::hex << c.message << " " << c.wParam;
    EXPECT_EQ(IsFilteredKey(message, kChoicePageKeys), c.choicePage) << std::hex << c.message << " " << c.wParam;
  }
}

}  // namespace
}  // namespace setup
