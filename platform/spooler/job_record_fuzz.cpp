// Arbitrary bytes as a job's record file in the spool folder: the record
// keeps its job id, and a devmode only when it is whole (its dmSize and
// dmDriverExtra bytes, no more and no fewer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/gdi/devmode.h"
#include "platform/spooler/job_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto job = korla::spooler::ParseJobRecord(42, {reinterpret_cast<const char*>(data), size});
  if (!job) return 0;
  if (job->id != 42) std::abort();
  if (job->devmode.empty()) return 0;
  if (job->devmode.size() < offsetof(DEVMODEW, dmFields)) std::abort();
  WORD dmSize, dmDriverExtra;
  std::memcpy(&dmSize, job->devmode.data() + offsetof(DEVMODEW, dmSize), 2);
  std::memcpy(&dmDriverExtra, job->devmode.data() + offsetof(DEVMODEW, dmDriverExtra), 2);
  if (dmSize < offsetof(DEVMODEW, dmFields) || std::size_t{dmSize} + dmDriverExtra != job->devmode.size()) std::abort();
  return 0;
}
