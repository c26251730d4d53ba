/*
 * Checks typed text in a fixed order. Empty or all-digit text fails first, so "12345" is refused
 * even though it fits the host-name pattern. The broadcast address fails before the IPv4 pattern
 * could accept it.
 */
#include "setup/program/network/printer_address.h"

#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/ipv6_address.h"
#include "setup/operations/regex_kit.h"

namespace setup {
namespace {

constexpr std::string_view kIpv4Address =
    R"(^([1-9]|[1-9]\d|1\d{2}|2[0-4]\d|25[0-5])(\.(\d|[1-9]\d|1\d{2}|2[0-4]\d|25[0-5])){3}$)";
constexpr std::string_view kHostName = R"(^[a-zA-Z0-9-]{1}([a-zA-Z0-9-]){0,14}$)";
constexpr std::string_view kDigitsOnly = R"(^[0-9]{1,15}$)";

}  // namespace

bool IsInstallableAddress(std::u16string_view text) {
  if (text.empty()) return false;
  const std::string narrow = korla::text::Utf16ToUtf8(text);
  if (SearchPattern(kDigitsOnly, narrow)) return false;
  if (text == u"255.255.255.255") return false;
  if (SearchPattern(kIpv4Address, narrow) || SearchPattern(kHostName, narrow)) return true;
  // IsIpv6Address takes a C string, and a string_view need not be terminated, so the text is
  // copied first.
  const std::u16string terminated(text);
  return IsIpv6Address(terminated.c_str()) == 1;
}

}  // namespace setup
