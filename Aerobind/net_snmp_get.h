// One SNMPv1 GET of a single object through Net-SNMP, the way its snmpget
// tool makes it: library defaults for port, time-out and retries.
#pragma once

#include <string>

namespace aerobind {

// 0 when a response without error arrived (its value goes to the standard
// output), 1 on a time-out, a transport or session error, or a peer that is
// not an IPv4 or IPv6 address literal, 2 when the response carried an error status.
int NetSnmpGet(const std::string& peer, const std::string& community, const char* oidText);

}  // namespace aerobind
