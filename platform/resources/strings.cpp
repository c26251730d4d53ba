// LoadStringW and LoadStringA over the modules' string tables.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/errors.h"
#include "platform/resources/module_image.h"
#include "platform/resources/resources.h"
#include "platform/resources/string_table.h"

namespace {

struct String {
  const WCHAR* units;  // inside the module's image, not terminated
  int length;
};

// String `id` of the module, or nullopt with the last error set.
std::optional<String> FindString(HINSTANCE instance, UINT id) {
  const auto block = korla::resources::FindInModule(instance, MAKEINTRESOURCEW((LOWORD(id) >> 4) + 1), RT_STRING);
  if (!block) {
    if (GetLastError() == ERROR_RESOURCE_TYPE_NOT_FOUND) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  DWORD error = ERROR_SUCCESS;
  const auto text = korla::resources::StringInBlock(block->data, id & 15, &error);
  if (!text) {
    SetLastError(error);
    return std::nullopt;
  }
  return String{text->data(), static_cast<int>(text->size())};
}

}  // namespace

WINAPI_EXPORT int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
  if (!buffer || bufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto found = FindString(instance, id);
  if (bufferMax == 0) {
    if (found) *reinterpret_cast<const WCHAR**>(buffer) = found->units;
    return found ? found->length : 0;
  }
  const int copied = found ? std::min(found->length, bufferMax - 1) : 0;
  if (copied > 0) std::memcpy(buffer, found->units, copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return copied;
}

WINAPI_EXPORT int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  const auto found = FindString(instance, id);
  if (!found) return 0;
  const std::string text = korla::text::ToAnsi(std::u16string_view(found->units, found->length));
  const int copied = std::min(static_cast<int>(text.size()), bufferMax - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = 0;
  return copied;
}
