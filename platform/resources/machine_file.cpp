#include "platform/resources/machine_file.h"

#include "platform/kernel/drive_files.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace korla::resources {

std::optional<std::vector<std::byte>> ReadMachineFile(LPCWSTR path) {
  DWORD error = ERROR_FILE_NOT_FOUND;
  const auto host = machine::MapPath(text::View(path), &error);
  const auto read = host ? machine::ReadFileInDrives(*host) : std::nullopt;
  if (!read) {
    SetLastError(host ? ERROR_FILE_NOT_FOUND : error);
    return std::nullopt;
  }
  std::vector<std::byte> bytes(read->size());
  for (std::size_t i = 0; i < read->size(); ++i) bytes[i] = static_cast<std::byte>((*read)[i]);
  return bytes;
}

}  // namespace korla::resources
