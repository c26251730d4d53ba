// Arbitrary bytes as a running process's message filter file, read as a test
// or a tool asks which messages the process let through. The file starts
// with the process's true start time, so that the bytes after it are read as
// the filter of a running process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/kernel/process_table.h"
#include "platform/user/message_filter.h"

namespace {
DWORD self = 0;
std::filesystem::path filterFile;
std::string startLine;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  korla::machine::Reload();
  self = static_cast<DWORD>(::getpid());
  const auto start = korla::kernel::process_table::StartTime(self);
  if (!start) std::abort();
  startLine = std::to_string(*start) + "\n";
  filterFile = korla::machine::RuntimeDir() / "user" / "message-filter" / std::to_string(self);
  std::filesystem::create_directories(filterFile.parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream filter(filterFile, std::ios::binary | std::ios::trunc);
    filter << startLine;
    filter.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (korla::user::MessagesLetThrough(self).size() > 0x10000) std::abort();
  return 0;
}
