/*
 * Makes the records a monitor returns readable as text by forcing each field's last character to
 * NUL. It then picks the address to display from them.
 */
#include "Nimbrel/received_records.h"

#include "platform/spooler/tcp_ports.h"

namespace nimbrel {

using korla::spooler::FieldText;

namespace {

template <std::size_t N>
void Bound(WCHAR (&field)[N]) {
  // N is the field's declared length, so a field filled to the end loses its last character.
  field[N - 1] = u'\0';
}

}  // namespace

void BoundPortRecords(PORT_DATA_1* config, PORT_DATA_EXT* ext) {
  Bound(config->sztPortName);
  Bound(config->sztHostAddress);
  Bound(config->sztSNMPCommunity);
  Bound(config->sztQueue);
  Bound(config->sztIPAddress);
  Bound(ext->sztPortName);
  Bound(ext->sztAddress);
  Bound(ext->sztMACAddress);
}

std::u16string ShownAddress(const PORT_DATA_1& config, const PORT_DATA_EXT& ext) {
  // An IPv6 port takes its address only from the extension record.
  if (ext.dwIsIPv6) return FieldText(ext.sztAddress);
  std::u16string address = FieldText(config.sztHostAddress);
  return address.empty() ? FieldText(config.sztIPAddress) : address;
}

}  // namespace nimbrel
