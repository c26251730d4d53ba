/*
 * Fills the two port records the add-port wizard's Finish page sends from a WizardPort, and turns
 * a PORT_DATA_1 of custom settings back into a port entry. BuildWizardRecords zeroes each record
 * and writes what every port has. When the port has an entry, that entry's protocol, community,
 * queue, port number and SNMP settings override the defaults. PortEntryFromRecord reads those same
 * fields back. IsRaw and PortNumberOf choose between RAW and LPR by the entry's protocol text.
 */
#include "Nimbrel/wizard_records.h"

#include "Nimbrel/address_syntax.h"
#include "Nimbrel/product_settings.h"
#include "platform/kernel/text.h"
#include "platform/spooler/tcp_ports.h"

namespace nimbrel {

using korla::spooler::CopyField;
using korla::spooler::FieldText;

namespace {

constexpr DWORD kLprPort = 515;

// The comparison is exact and case-sensitive, so any other protocol text, "raw" or empty included,
// counts as LPR here and in PortNumberOf.
bool IsRaw(const CPortEntry& entry) { return entry.protocol == u"RAW"; }

}  // namespace

// An LPR entry's own number is ignored: an LPR entry with port 9100 yields 515.
DWORD PortNumberOf(const CPortEntry& entry) { return IsRaw(entry) ? entry.portNumber : kLprPort; }

void BuildWizardRecords(const WizardPort& port, PORT_DATA_1* config, PORT_DATA_EXT* ext) {
  *config = {};
  CopyField(config->sztPortName, port.portName);
  config->dwVersion = 1;
  config->dwProtocol = PROTOCOL_RAWTCP_TYPE;
  config->cbSize = sizeof *config;
  if (!port.hostText.empty()) CopyField(config->sztHostAddress, port.hostText);
  // This is the community default; an entry with a community of its own replaces it below.
  CopyField(config->sztSNMPCommunity, ReadSnmpCommunity());
  // The IP-address field holds an IPv4 address; a host name kept as the
  // address is in the host-address field, whole.
  if (!port.ipv6 && IsDottedIpv4(korla::text::Utf16ToUtf8(port.addressText))) CopyField(config->sztIPAddress, port.addressText);
  // Without an entry the port is RAW on the default raw port, with SNMP on and device index 1;
  // port.deviceIndex is taken only when an entry exists.
  config->dwPortNumber = DEFAULT_RAW_PORT_NUMBER;
  config->dwSNMPEnabled = 1;
  config->dwSNMPDevIndex = 1;
  if (const auto& entry = port.entry) {
    config->dwProtocol = IsRaw(*entry) ? PROTOCOL_RAWTCP_TYPE : PROTOCOL_LPR_TYPE;
    if (!entry->community.empty()) CopyField(config->sztSNMPCommunity, entry->community);
    config->dwDoubleSpool = entry->doubleSpool;
    if (!entry->queue.empty()) CopyField(config->sztQueue, entry->queue);
    config->dwPortNumber = PortNumberOf(*entry);
    // SNMP is off only for "No" in any letter case; any other text, "?" or empty included, leaves
    // it on.
    config->dwSNMPEnabled = korla::text::EqualsNoCase(entry->snmp, u"No") ? 0 : 1;
    config->dwSNMPDevIndex = port.deviceIndex;
  }

  *ext = {};
  CopyField(ext->sztPortName, port.portName);
  ext->dwVersion = 1;
  ext->cbSize = sizeof *ext;
  // An IPv6 address goes only to the extension record, so the main record's IPv4 field stays empty
  // for it.
  if (port.ipv6) CopyField(ext->sztAddress, port.addressText);
  ext->dwIsIPv6 = port.ipv6 ? 1 : 0;
  CopyField(ext->sztMACAddress, port.mac);
}

// Fields the record does not carry, such as the entry's name, keep their defaults; any protocol
// other than RAW TCP becomes "LPR".
CPortEntry PortEntryFromRecord(const PORT_DATA_1& config) {
  CPortEntry entry;
  entry.queue = FieldText(config.sztQueue);
  entry.protocol = config.dwProtocol == PROTOCOL_RAWTCP_TYPE ? u"RAW" : u"LPR";
  entry.snmp = config.dwSNMPEnabled ? u"Yes" : u"No";
  entry.community = FieldText(config.sztSNMPCommunity);
  entry.portNumber = config.dwPortNumber;
  entry.doubleSpool = config.dwDoubleSpool;
  return entry;
}

}  // namespace nimbrel
