// Whether this computer reaches the printer over the network once it has
// taken new Wi-Fi settings: an SNMP GET to the address it reports over USB,
// then an SLP request to the IPv6 link-local group for a reply naming its
// second address.
#pragma once

#include <string>

#include "platform/win32.h"

namespace aerobind {

bool VerifyPrinterReachable(LPCWSTR port);
// 0 when the GET of IF-MIB ifPhysAddress.2 was answered without error, 1 on
// no answer or a refused address, 2 on an error status.
int SnmpGetIfPhysAddress(const char* address);
// 0 when an SLP reply carried x-ip-addr= equal to `expected`, 1 otherwise.
int SlpFindPrinter(const char* expected);
// What one SLP datagram says: true when it is a reply to our request whose
// x-ip-addr= value equals `expected`.
bool SlpReplyNames(std::string_view datagram, const char* expected);

}  // namespace aerobind
