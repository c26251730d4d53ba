#include "platform/resources/machine_file.h"

#include <fstream>
#include <iterator>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::resources {

std::optional<std::vector<std::byte>> ReadMachineFile(LPCWSTR path) {
  DWORD error = ERROR_FILE_NOT_FOUND;
  const auto host = machine::MapPath(text::View(path), &error);
  std::ifstream in;
  if (host) in.open(*host, std::ios::binary);
  if (!in) {
    SetLastError(host ? ERROR_FILE_NOT_FOUND : error);
    return std::nullopt;
  }
  const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

}  // namespace korla::resources
