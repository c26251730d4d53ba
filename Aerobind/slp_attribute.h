// The SLPv2 Attribute Request for raw-TCP printers that the Wi-Fi tool and
// setup multicast, and the reader of the attributes in the replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace aerobind {

// Attribute Request, XID 0x31CC, language "en", service
// "service:printer:raw-tcp", scope "DEFAULT", all attributes.
inline constexpr unsigned char SLP_ATTR_REQUEST[56] = {
    0x02, 0x06, 0x00, 0x00, 0x38, 0x20, 0x00, 0x00, 0x00, 0x00, 0x31, 0xCC, 0x00, 0x02, 'e', 'n',
    0x00, 0x00, 0x00, 0x17, 's',  'e',  'r',  'v',  'i',  'c',  'e',  ':',  'p',  'r',  'i',  'n',
    't',  'e',  'r',  ':',  'r',  'a',  'w',  '-',  't',  'c',  'p',  0x00, 0x07, 'D',  'E',  'F',
    'A',  'U',  'L',  'T',  0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint16_t kSlpRequestXid = 0x31CC;
inline constexpr std::size_t kSlpValueSize = 256;
// The most bytes behind a tag that a value is taken from.
inline constexpr std::size_t kSlpValueSpan = 32;

// True when `tag` occurs in the `length` bytes of `reply`; `value` (256
// bytes) then holds the text behind it up to the first `terminator` or NUL
// within 32 bytes, or those 32 bytes whole. False with an empty value otherwise.
bool ExtractSlpAttribute(const char* reply, int length, const char* tag, char* value, char terminator = ')');

// True for an Attribute Reply (function 7) to our request (XID 0x31CC).
bool IsReplyToAttrRequest(std::string_view datagram);

}  // namespace aerobind
