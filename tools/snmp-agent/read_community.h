// The default of the SNMP read community setting, for peers started without
// the test's own setting.
#pragma once

namespace korla::peers {
inline constexpr const char* kDefaultReadCommunity = "marrow";
}
