// The network address of a printer on a USB port, asked of the printer with
// the USB printing class's vendor request, and the text that shows it.
#pragma once

#include <string>

#include "platform/win32.h"

namespace korla::wardlet {

inline constexpr int kAddressReplyBytes = 172;
inline constexpr int kAddressTextChars = 256;

// The first 172 bytes of the printer's answer to vendor request 1 (value 0).
// False, with a zeroed reply, when the port has no present printer, the
// device does not open, the request fails or its answer stops short of the
// address: the address is then unknown.
bool QueryPrinterAddressVendor(LPCWSTR portName, BYTE (&reply)[kAddressReplyBytes]);

// `prefix` and the IPv4 address of reply bytes 152-155 in dotted decimal,
// cut to 255 characters.
std::u16string PrinterAddressText(LPCWSTR prefix, const BYTE (&reply)[kAddressReplyBytes]);

}  // namespace korla::wardlet
