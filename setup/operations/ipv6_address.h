// The test whether an address text is an IPv6 address (possibly with an
// IPv4 tail), for address entries and the IPv6 flag of port records.
#pragma once

#include "platform/win32.h"

namespace setup {

// 1 when the text is taken as an IPv6 address, else 0 (a dotted IPv4
// address, NULL and "" included). The patterns are searched unanchored.
int IsIpv6Address(PCWSTR text);

}  // namespace setup
