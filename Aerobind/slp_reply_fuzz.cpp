// Feeds arbitrary datagrams to the SLP reply handling of the reachability
// check and to the attribute reader with both terminators.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Aerobind/reachability.h"
#include "Aerobind/slp_attribute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)aerobind::SlpReplyNames(bytes, "192.0.2.20");
  char value[aerobind::kSlpValueSize];
  (void)aerobind::ExtractSlpAttribute(bytes.data(), static_cast<int>(bytes.size()), "MDL:", value, ';');
  return 0;
}
