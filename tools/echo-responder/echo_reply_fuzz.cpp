// Feeds arbitrary datagrams to the echo responder's request reader.
#include <cstddef>
#include <cstdint>

#include "tools/echo-responder/echo_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)korla::peers::EchoReplyTo({data, size});
  return 0;
}
