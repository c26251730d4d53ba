// Arbitrary bytes as the machine's file of renames waiting for the next
// start, read as PendingFileRenames hands it to its callers.
#include <cstddef>
#include <cstdint>

#include "platform/kernel/files.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korla::testing::TempMachine machine;
  korla::testing::WriteHostFile(machine.root() / "pending_file_renames", {reinterpret_cast<const char*>(data), size});
  (void)korla::kernel::PendingFileRenames();
  return 0;
}
