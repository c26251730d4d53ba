// LoadStringW and LoadStringA over string tables: resource (id / 16) + 1 of
// type RT_STRING holds 16 counted UTF-16 strings, an empty one standing for
// a missing id.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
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

// The text in the machine's ANSI code page; a character it cannot hold
// becomes '?', as WideCharToMultiByte's default character.
std::string ToAnsi(const WCHAR* units, int length) {
  const UINT codePage = korla::machine::GetFacts().ansiCodePage;
  const std::string name = codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage);
  std::string out;
  iconv_t cd = iconv_open(name.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (int i = 0; i < length; ++i) out += units[i] < 0x80 ? static_cast<char>(units[i]) : '?';
    return out;
  }
  std::u16string in(units, length);
  char* from = reinterpret_cast<char*>(in.data());
  std::size_t fromLeft = in.size() * 2;
  while (fromLeft > 0) {
    char chunk[256];
    char* to = chunk;
    std::size_t toLeft = sizeof chunk;
    const std::size_t result = iconv(cd, &from, &fromLeft, &to, &toLeft);
    out.append(chunk, to - chunk);
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // An unconvertible or unpaired unit: replace it and go on.
      out += '?';
      from += 2;
      fromLeft -= 2;
    }
  }
  iconv_close(cd);
  return out;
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
  const std::string text = ToAnsi(found->units, found->length);
  const int copied = std::min(static_cast<int>(text.size()), bufferMax - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = 0;
  return copied;
}
