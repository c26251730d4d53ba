/*
 * Turns a Windows error code into the system's message text followed by its number.
 */
#include "tools/common/windows_error.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"

namespace korla::tools {

std::string WindowsErrorText(DWORD error) {
  const std::string number = "(Windows error " + std::to_string(error) + ")";
  WCHAR text[512] = {};
  // Language 0 lets the system pick one; a lookup that fails returns length 0.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                      static_cast<DWORD>(std::size(text)), nullptr);
  if (length == 0) return number;
  std::u16string words(text, length);
  while (!words.empty() && (words.back() == u'\n' || words.back() == u'\r' || words.back() == u' ')) words.pop_back();
  return text::Utf16ToUtf8(words) + " " + number;
}

}  // namespace korla::tools
