// The port the add-port wizard is making, and the two records its Finish
// page sends to the monitor for it.
#pragma once

#include <optional>
#include <string>

#include "Nimbrel/port_catalog.h"

namespace nimbrel {

struct WizardPort {
  std::u16string portName;
  std::u16string hostText;     // as typed, or as the custom settings gave it
  std::u16string addressText;  // the IPv4 or IPv6 address used, typed or resolved
  bool ipv6 = false;
  std::u16string mac;          // 12 upper-case hexadecimal digits, or empty
  std::optional<CPortEntry> entry;  // the catalogue's or the custom settings' port
  DWORD deviceIndex = 1;
};

// The TCP port a port entry uses: its own number for RAW, 515 for LPR.
DWORD PortNumberOf(const CPortEntry& entry);

// PORT_DATA_1 and PORT_DATA_EXT of the port, zeroed where nothing is given.
// The IP-address field takes the address text only when it is an IPv4
// address: a host name would not fit it.
void BuildWizardRecords(const WizardPort& port, PORT_DATA_1* config, PORT_DATA_EXT* ext);

// The port entry that custom settings in a PORT_DATA_1 make.
CPortEntry PortEntryFromRecord(const PORT_DATA_1& config);

}  // namespace nimbrel
