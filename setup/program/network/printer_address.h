// Whether a typed printer address may be installed: a dotted IPv4 address
// (first part 1 to 255, no leading zeros, not the broadcast address), a
// host name of 1 to 15 letters, digits or hyphens that is not all digits,
// or an IPv6 address.
#pragma once

#include <string_view>

namespace setup {

bool IsInstallableAddress(std::u16string_view text);

}  // namespace setup
