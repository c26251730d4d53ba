// Arbitrary bytes as the machine's file of renames waiting for the next
// start, read as PendingFileRenames hands it to its callers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"

namespace {
std::filesystem::path renamesFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  korla::machine::Reload();
  renamesFile = std::filesystem::path(folder) / "pending_file_renames";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(renamesFile, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  (void)korla::kernel::PendingFileRenames();
  return 0;
}
