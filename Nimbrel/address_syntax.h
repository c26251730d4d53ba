// The text routines of the network probe and the SNMP client: address syntax
// tests, splitting, hexadecimal digits, hardware-address texts and the
// normalisation of dotted texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Four decimal numbers below 256 joined by three dots, 7 to 15 characters;
// an empty number between two dots counts as 0.
bool IsDottedIpv4(std::string_view text);
// The syntax of an IPv6 literal: optional brackets, an optional "/prefix" or
// "%zone", at most one "::" and an optional dotted IPv4 tail.
bool IsIpv6Literal(std::string_view text);
// The pieces of `text` between occurrences of `separator` (empty ones only
// when keepEmpty); the number of separators found. Without a separator
// nothing is produced.
std::size_t SplitText(std::string_view text, std::string_view separator, std::vector<std::string>* pieces, bool keepEmpty);
// 0-15 for a hexadecimal digit, 255 for anything else.
unsigned char HexDigitValue(char c);
// Exactly 12 hexadecimal digits, either case.
bool IsMacText(std::string_view text);

// The longest address text kept after normalisation.
inline constexpr std::size_t kMaxAddressText = 47;
// Dotted text with leading zeros of its parts dropped and empty parts made
// "0": "010.001.000.005" gives "10.1.0.5", ".5" gives "0.5", "1..2" gives "1.0.2".
std::string NormalizeAddressText(std::string_view text);
// Each octet as a decimal number, joined by dots.
std::string FormatDottedOctets(std::string_view octets);

}  // namespace nimbrel
