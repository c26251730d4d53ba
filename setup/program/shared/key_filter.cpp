/*
 * Decides which messages setup's pages swallow: only key-downs, tested in turn against plain
 * Enter, Escape and Space, an lParam of exactly 0x2000, the page's own keys and a fixed set.
 */
#include "setup/program/shared/key_filter.h"

#include "platform/user/user_types.h"

namespace setup {
namespace {

constexpr WPARAM kKeyCancel = 0x03;    // Ctrl+Break
constexpr WPARAM kKeySubtract = 0x6D;  // the keypad's minus
constexpr WPARAM kKeyF4 = 0x73;

}  // namespace

bool IsFilteredKey(const MSG& message, std::span<const WPARAM> pageKeys) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  // Alt+Enter comes as WM_SYSKEYDOWN and passes this test.
  if (message.message == WM_KEYDOWN && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE || message.wParam == VK_SPACE))
    return true;
  if (message.lParam == 0x2000) return true;
  for (WPARAM key : pageKeys)
    if (message.wParam == key) return true;
  switch (message.wParam) {
    case kKeyCancel:
    case VK_SPACE:
    case VK_INSERT:
    case kKeySubtract:
    case kKeyF4:
      return true;
    default:
      return false;
  }
}

}  // namespace setup
