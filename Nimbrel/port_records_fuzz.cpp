// Arbitrary port records as a monitor might send them back to the configure
// dialog: a PORT_DATA_1 then a PORT_DATA_EXT, zero-filled where the input
// ends. Every text the dialog takes of them stays within its field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Nimbrel/received_records.h"
#include "Nimbrel/wizard_records.h"
#include "platform/spooler/tcp_ports.h"

namespace {

template <std::size_t N>
void CheckField(const WCHAR (&field)[N]) {
  if (korla::spooler::FieldText(field).size() >= N) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PORT_DATA_1 config{};
  PORT_DATA_EXT ext{};
  if (size > 0) {
    const std::size_t configBytes = std::min(size, sizeof config);
    std::memcpy(&config, data, configBytes);
    std::memcpy(&ext, data + configBytes, std::min(size - configBytes, sizeof ext));
  }
  nimbrel::BoundPortRecords(&config, &ext);
  CheckField(config.sztPortName);
  CheckField(config.sztHostAddress);
  CheckField(config.sztSNMPCommunity);
  CheckField(config.sztQueue);
  CheckField(config.sztIPAddress);
  CheckField(ext.sztPortName);
  CheckField(ext.sztAddress);
  CheckField(ext.sztMACAddress);
  if (nimbrel::ShownAddress(config, ext).size() > 127) std::abort();
  // The wizard's custom settings are taken from such a record too.
  const nimbrel::CPortEntry entry = nimbrel::PortEntryFromRecord(config);
  if (entry.queue.size() > 32 || entry.community.size() > 32) std::abort();
  return 0;
}
