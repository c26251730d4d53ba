/*
 * Tells IPv6 address text apart with regular expressions assembled from pattern pieces by Fill.
 * IsIpv6Address first refuses any character other than hex digits, colons and dots. It then tries
 * four patterns in turn, from full and compressed forms to forms ending in an IPv4 tail, and
 * checks the colon count before each try.
 */
#include "setup/operations/ipv6_address.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "setup/operations/regex_kit.h"

namespace setup {

namespace {

// The format text with each "%s" replaced, in turn, by the parts given.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> parts) {
  std::string out;
  auto part = parts.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A "%s" with no parts left stays in the output as it is.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && part != parts.end()) {
      out += *part++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// A decimal 0..255: up to two digits with an optional leading 0 or 1, 200..249, or 250..255.
const std::string kOctet = R"((([0-1]?\d{1,2})|(2[0-4]\d)|(25[0-5])))";
const std::string kV4 = Fill(R"((%s(\.%s){3}))", {kOctet, kOctet});
// CompilePattern reads the bare [:xdigit:] as the hex-digit class, so a group is one to four hex
// digits.
const std::string kGroup = "([:xdigit:]{1,4})";
const std::string kP1 = Fill("((%s(:%s){7})|(:(:%s){1,6})|((%s:){1,7}:))", {kGroup, kGroup, kGroup, kGroup});
const std::string kP2 = Fill("((%s:){1,6}(:%s){1,6})", {kGroup, kGroup});
const std::string kP3 = Fill("((%s(:%s){5})|(:(:%s){0,5}))(:%s)", {kGroup, kGroup, kGroup, kV4});
const std::string kP4 = Fill("((%s:){1,6}(:%s){0,5})(:%s)", {kGroup, kGroup, kV4});

}  // namespace

int IsIpv6Address(PCWSTR text) {
  if (!text || !*text) return 0;
  std::string narrow;
  for (PCWSTR p = text; *p; ++p) {
    // Only ASCII characters are narrowed, so the cast to char loses no bits.
    if (*p > 0x7F || std::u16string_view(u"0123456789abcdefABCDEF:.").find(*p) == std::u16string_view::npos) return 0;
    narrow += static_cast<char>(*p);
  }
  // Compiled once; each is searched from the start of the text.
  static const std::optional<std::regex> p1 = CompilePattern(kP1), p2 = CompilePattern(kP2), p3 = CompilePattern(kP3),
                                         p4 = CompilePattern(kP4);
  auto found = [&](const std::optional<std::regex>& pattern) { return pattern && std::regex_search(narrow, *pattern); };
  const auto colons = std::ranges::count(narrow, ':');
  // Each pattern has its own colon limit: over 8 colons nothing passes, p2 is tried only up to 7,
  // and p3 and p4 only up to 6.
  if (colons > 8) return 0;
  if (found(p1)) return 1;
  if (colons > 7) return 0;
  if (found(p2)) return 1;
  if (colons > 6) return 0;
  if (found(p3)) return 1;
  return found(p4) ? 1 : 0;
}

}  // namespace setup
