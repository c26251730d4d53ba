// Port records as a monitor sends them back: read within each field's width,
// and the address the configure dialog shows of them.
#pragma once

#include <string>

#include "platform/win32.h"

namespace nimbrel {

// Forces a NUL into the last character of every text field.
void BoundPortRecords(PORT_DATA_1* config, PORT_DATA_EXT* ext);
// The IPv6 address of an IPv6 port; else the host address, or the IPv4
// address when the host address is empty.
std::u16string ShownAddress(const PORT_DATA_1& config, const PORT_DATA_EXT& ext);

}  // namespace nimbrel
