#include "ui/common/host_process.h"

#include <string>

#include "platform/kernel/text.h"
#include "platform/win32.h"

namespace korla::ui {

bool IsHostProcess(LPCWSTR fileName) {
  WCHAR path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || !fileName) return false;
  std::u16string_view view(path, length);
  std::size_t cut = view.find_last_of(u"\\/:");
  std::u16string name(cut == std::u16string_view::npos ? view : view.substr(cut + 1));
  return korla::text::EqualsNoCase(name, korla::text::View(fileName));
}

}  // namespace korla::ui
