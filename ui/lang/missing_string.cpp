#include "ui/lang/missing_string.h"

#include <string>

namespace korla::ui {

int FormatMissingString(UINT id, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  std::string narrow = "id:" + std::to_string(static_cast<int>(id)) + " missing!";
  if (narrow.size() + 1 > static_cast<std::size_t>(capacity)) return 0;
  for (std::size_t i = 0; i < narrow.size(); ++i) buffer[i] = static_cast<WCHAR>(narrow[i]);
  buffer[narrow.size()] = 0;
  return static_cast<int>(narrow.size());
}

}  // namespace korla::ui
