// Address texts the way Windows Sockets reads and writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"
#include "platform/net/endpoint.h"

namespace korla::net {

// The classic IPv4 forms: one to four parts ("a", "a.b", "a.b.c", "a.b.c.d"),
// each decimal, octal (leading 0) or hexadecimal (leading 0x); the last part
// fills the remaining bytes. Returns the address in network order.
KORLA_EXPORT std::optional<std::uint32_t> ParseIpv4Numbers(std::string_view text);

// An address text of a family with an optional port: IPv4 forms above with
// ":port"; IPv6 "addr", "addr%scope", "[addr]", "[addr%scope]:port" (decimal
// scope id and port).
KORLA_EXPORT std::optional<Endpoint> ParseAddressText(std::string_view text, Family family);

// "a.b.c.d", "a.b.c.d:port", "addr%scope" or "[addr%scope]:port": the port
// and scope only when not zero.
KORLA_EXPORT std::string FormatAddressText(const Endpoint& endpoint);

}  // namespace korla::net
