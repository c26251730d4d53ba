// LoadStringW and LoadStringA over string tables: resource (id / 16) + 1 of
// type RT_STRING holds 16 counted UTF-16 strings, an empty one standing for
// a missing id.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/errors.h"
#include "platform/resources/module_image.h"
#include "platform/resources/resources.h"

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
  const std::span<const std::byte> data = block->data;
  if (reinterpret_cast<std::uintptr_t>(data.data()) % alignof(WCHAR) != 0) {
    SetLastError(ERROR_BAD_FORMAT);
    return std::nullopt;
  }
  std::size_t offset = 0;
  for (UINT index = 0;; ++index) {
    if (data.size() - offset < 2) {
      SetLastError(ERROR_BAD_FORMAT);
      return std::nullopt;
    }
    WORD length;
    std::memcpy(&length, data.data() + offset, 2);
    offset += 2;
    if ((data.size() - offset) / 2 < length) {
      SetLastError(ERROR_BAD_FORMAT);
      return std::nullopt;
    }
    if (index == (id & 15)) {
      if (length == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
      }
      return String{reinterpret_cast<const WCHAR*>(data.data() + offset), length};
    }
    offset += std::size_t{length} * 2;
  }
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
