// Feeds arbitrary datagrams to the SLP responder's request reader.
#include <cstddef>
#include <cstdint>

#include "tools/slp-responder/slp_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto request = korla::peers::ParseAttributeRequest({data, size})) {
    (void)korla::peers::ListContains(request->scopes, "DEFAULT");
    (void)korla::peers::BuildAttributeReply(*request, "(x-ip-addr=192.0.2.20)");
  }
  return 0;
}
