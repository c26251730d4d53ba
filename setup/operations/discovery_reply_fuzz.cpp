// The readers of what the network brings the printer search: SNMP and SLP
// replies, sysName answers and ICMP datagrams, each fed arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net/winsock.h"
#include "setup/operations/local_network.h"
#include "setup/operations/printer_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    WSADATA info;
    return WSAStartup(MAKEWORD(2, 2), &info) == 0;
  }();
  (void)started;
  const std::span<const BYTE> bytes(data, size);
  const std::u16string_view model = u"QX-T7730N Series";
  (void)setup::IsPrinterSnmpReply(bytes, "marrow");
  (void)setup::IsPrinterSnmpReply(bytes, "a much longer community text 1234");
  (void)setup::IsPrinterSnmpReply(bytes, "");
  (void)setup::ReadIpv4SlpReply(bytes, model, model, u"192.0.2.20");
  (void)setup::ReadIpv6SlpReply(bytes, model, model);
  (void)setup::SysNameNamesModel(bytes, model, model);
  (void)setup::IsEchoReplyTo(bytes, 0x1400000A, 0x1234, 0x0001);
  return 0;
}
