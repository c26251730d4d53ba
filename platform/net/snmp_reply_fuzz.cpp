// Feeds arbitrary datagrams to the SNMP message reader that WinSNMP and the
// agent peer use for replies and requests.
#include <cstddef>
#include <cstdint>

#include "platform/net/snmp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto message = korla::net::snmp::Decode({data, size})) {
    // What was read must encode again without trouble.
    (void)korla::net::snmp::Encode(*message);
  }
  return 0;
}
