#include "platform/user/keyboard.h"

#include <array>
#include <atomic>

namespace korla::user {
namespace {

std::array<std::atomic<bool>, 256>& KeysDown() {
  static std::array<std::atomic<bool>, 256> keys{};
  return keys;
}

}  // namespace

void NoteKeyMessage(const MSG& message) {
  bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  if (down || up) KeysDown()[message.wParam & 0xFF] = down;
}

}  // namespace korla::user

SHORT WINAPI GetKeyState(int key) {
  return korla::user::KeysDown()[static_cast<unsigned>(key) & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetAsyncKeyState(int key) { return GetKeyState(key); }
