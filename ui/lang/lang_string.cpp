#include "ui/lang/lang_string.h"

#include <string>

#include "platform/win32.h"

namespace korla::ui {

int LoadLangString(HMODULE dll, UINT id, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  if (dll) {
    int length = LoadStringW(dll, id, buffer, capacity);
    if (length > 0) return length;
    buffer[0] = 0;
  }
  std::string text = "id:" + std::to_string(static_cast<int>(id)) + " missing!";
  if (text.size() + 1 > static_cast<std::size_t>(capacity)) return 0;
  for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<WCHAR>(text[i]);
  buffer[text.size()] = 0;
  return static_cast<int>(text.size());
}

}  // namespace korla::ui
