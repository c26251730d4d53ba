// Arbitrary bytes as a running process's message filter file, read as a test
// or a tool asks which messages the process let through. The file starts
// with the process's true start time, so that the bytes after it are read as
// the filter of a running process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kernel/process_table.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/message_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korla::testing::TempMachine machine;
  static const DWORD self = static_cast<DWORD>(::getpid());
  static const auto start = korla::kernel::process_table::StartTime(self);
  if (!start) std::abort();
  korla::testing::WriteHostFile(korla::machine::RuntimeDir() / "user" / "message-filter" / std::to_string(self),
                                std::to_string(*start) + "\n" + std::string(reinterpret_cast<const char*>(data), size));
  if (korla::user::MessagesLetThrough(self).size() > 0x10000) std::abort();
  return 0;
}
