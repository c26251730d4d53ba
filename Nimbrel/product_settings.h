// The product's settings under HKEY_LOCAL_MACHINE\Software\KORLA QX-T7730N
// Series that the port wizard, the Wi-Fi tool and setup share.
#pragma once

#include <string>

#include "platform/win32.h"

namespace nimbrel {

inline constexpr const WCHAR* kProductKey = u"Software\\KORLA QX-T7730N Series";
inline constexpr const WCHAR* kDefaultSnmpCommunity = u"marrow";
// The longest community a port record holds (sztSNMPCommunity less its NUL).
inline constexpr std::size_t kMaxSnmpCommunity = 32;

// A REG_SZ value of the product key read within `maxChars`, or empty when the
// key or the value is missing or not text.
std::u16string ReadProductText(PCWSTR value, std::size_t maxChars);
// The SNMP read community: the value "SNMPCommunity" cut to 32 characters,
// "marrow" when it is missing, empty or not text.
std::u16string ReadSnmpCommunity();

}  // namespace nimbrel
