#include "platform/user/text_direction.h"

#include "platform/kernel/locale.h"
#include "platform/user/window.h"

namespace korla::user {

bool ShellReadsRightToLeft() {
  switch (PRIMARYLANGID(GetUserDefaultUILanguage())) {
    case 0x01:  // Arabic
    case 0x0D:  // Hebrew
    case 0x20:  // Urdu
    case 0x29:  // Farsi
      return true;
    default:
      return false;
  }
}

TextDirection TextDirectionOf(HWND window) {
  auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  if (!(exStyle & (WS_EX_RIGHT | WS_EX_RTLREADING)) || !ShellReadsRightToLeft()) return {};
  return TextDirection{(exStyle & WS_EX_RIGHT) != 0, (exStyle & WS_EX_RTLREADING) != 0};
}

}  // namespace korla::user
