// Feeds arbitrary request datagrams to the small agent, in the mode the
// input's first byte chooses; every answer fits one datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "tools/snmp-agent/agent_reply.h"

namespace {

const char* const kModes[] = {"",           "truncated",     "bad-length",      "oversized",   "wrong-request-id",
                              "wrong-community", "wrong-port", "error-status",    "integer-value", "unasked-sys-name"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  korla::peers::AgentSettings settings;
  settings.community = "public";
  settings.sysName = "printer1";
  settings.sysObjectId = ".1.3.6.1.4.1.99999.2.1";
  settings.malformed = kModes[(data[0] & 0x7F) % std::size(kModes)];
  settings.longLengths = data[0] & 0x80;
  const auto answer = korla::peers::AnswerRequest({data + 1, size - 1}, settings);
  if (answer && answer->size() > korla::peers::kMaxDatagram) std::abort();
  return 0;
}
