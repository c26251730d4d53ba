// The command frames of the printer's vendor channel over USB: the universal
// exit and "@PJL ENTER LANGUAGE=ACL", a 16-byte header, the command's payload
// and the universal exit again. The printer answers with a header of the same
// layout carrying its status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace aerobind {

inline constexpr std::uint8_t ACL_CMD_GET_ADDRESS = 0x0F;
inline constexpr std::uint8_t ACL_CMD_SET_WIFI = 0x80;
inline constexpr std::uint8_t ACL_CMD_PRINT_WIFI_PAGE = 0x84;

inline constexpr std::string_view kUniversalExit = "\x1b%-12345X";
inline constexpr std::string_view kEnterAcl = "@PJL ENTER LANGUAGE=ACL\r\n";

struct AclHeader {
  std::uint8_t magic[2];     // 00 AC
  std::uint8_t marker;       // FF
  std::uint8_t command;      // the command code; the reply echoes it
  std::uint8_t parameter[2]; // big-endian; in a reply the status, 1 when accepted
  std::uint8_t reserved[10];
};
static_assert(sizeof(AclHeader) == 16);

struct AclWifiPayload {
  char ssid[33];        // thread ANSI code page, NUL-terminated
  std::uint8_t securityType;  // 0 none, 1 WEP, 2 or 3 WPA/WPA2
  char wpaKey[65];      // types 2 and 3
  std::uint8_t zero1;
  char wepKey[27];      // type 1
  std::uint8_t zero2[81];
};
static_assert(sizeof(AclWifiPayload) == 208 && offsetof(AclWifiPayload, securityType) == 33 &&
              offsetof(AclWifiPayload, wpaKey) == 34 && offsetof(AclWifiPayload, wepKey) == 100);

struct AclAddressReply {
  char bytes[240];  // the address text at 0, the second address text at 48
};
static_assert(sizeof(AclAddressReply) == 240);

inline constexpr std::size_t kSecondAddressOffset = 48;

// "ESC%-12345X@PJL ENTER LANGUAGE=ACL\r\n", 34 bytes.
std::string AclPrefix();
AclHeader MakeAclHeader(std::uint8_t command, std::uint16_t parameter);
std::string_view HeaderBytes(const AclHeader& header);
// The whole frame: prefix, header, payload and the universal exit.
std::string AclFrame(const AclHeader& header, std::string_view payload = {});
// The status of a 16-byte reply to `command`, or -1 when the reply is short or echoes another command.
int AclReplyStatus(std::string_view reply, std::uint8_t command);
// The NUL-terminated text at `offset` of an address reply, never beyond its 240 bytes.
std::string AddressText(const AclAddressReply& reply, std::size_t offset);

}  // namespace aerobind
