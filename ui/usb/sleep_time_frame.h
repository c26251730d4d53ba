// The bytes of the sleep-time exchange with a USB printer: the three writes
// of a request (the universal exit with the switch to the command language,
// the 16-byte `AclHeader`, the universal exit again) and the 16-byte reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace korla::ui {

inline constexpr unsigned char ACL_CMD_SET_SLEEP_TIME = 0x82;
inline constexpr unsigned char ACL_CMD_GET_SLEEP_TIME = 0x83;

inline constexpr std::size_t kAclHeaderSize = 16;
inline constexpr std::size_t kAclReplySize = 16;

// "\x1b%-12345X": 9 bytes, no terminating zero.
inline constexpr std::string_view kUniversalExit{"\x1b%-12345X", 9};
// The universal exit and "@PJL ENTER LANGUAGE=ACL\r\n": 34 bytes.
inline constexpr std::string_view kEnterAcl{"\x1b%-12345X@PJL ENTER LANGUAGE=ACL\r\n", 34};

using AclHeader = std::array<unsigned char, kAclHeaderSize>;

// 00 AC, FF and the command, the parameter big-endian, ten zeros.
AclHeader MakeAclHeader(unsigned char command, std::uint16_t parameter);

// The printer's answer to a command: accepted when the reply is a full 16
// bytes echoing FF and the command with status 00 01; `value` is bytes 6-7
// big-endian. Nothing for any other reply.
std::optional<std::uint16_t> AcceptedReplyValue(std::span<const unsigned char> reply, unsigned char command);

// The stored "SleepTime" printer data: up to `size` bytes of UTF-16 text,
// read up to its first zero or the end of the data, whichever comes first.
// A decimal number of minutes (surrounding blanks allowed, at most 5 digits),
// nothing for anything else.
std::optional<int> ParseStoredSleepTime(std::span<const std::byte> data);

}  // namespace korla::ui
