/*
 * Builds and reads the frames of the printer's vendor channel. MakeAclHeader fills a 16-byte
 * header, and AclFrame copies it between the PJL prefix and the universal exit, with any payload
 * after it. On the reply side, AclReplyStatus checks the echoed header, and AddressText cuts
 * NUL-terminated texts out of the fixed 240-byte reply.
 */
#include "Aerobind/acl_frame.h"

#include <algorithm>
#include <cstring>

namespace aerobind {

std::string AclPrefix() { return std::string(kUniversalExit) + std::string(kEnterAcl); }

AclHeader MakeAclHeader(std::uint8_t command, std::uint16_t parameter) {
  // Value-initialised, so magic[0] and all reserved bytes stay zero.
  AclHeader header{};
  header.magic[1] = 0xAC;
  header.marker = 0xFF;
  header.command = command;
  // Big-endian: a parameter of 0x0102 is stored as 01 then 02.
  header.parameter[0] = static_cast<std::uint8_t>(parameter >> 8);
  header.parameter[1] = static_cast<std::uint8_t>(parameter & 0xFF);
  return header;
}

std::string_view HeaderBytes(const AclHeader& header) {
  // The view points into `header` itself, so it is valid only while that header lives; AclFrame
  // copies it into its string at once.
  return std::string_view(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string AclFrame(const AclHeader& header, std::string_view payload) {
  return AclPrefix() + std::string(HeaderBytes(header)) + std::string(payload) + std::string(kUniversalExit);
}

int AclReplyStatus(std::string_view reply, std::uint8_t command) {
  if (reply.size() < sizeof(AclHeader)) return -1;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply.data());
  // Bytes 2 and 3 are the marker and the echoed command; the magic bytes are not checked.
  if (bytes[2] != 0xFF || bytes[3] != command) return -1;
  // The status is read big-endian from the parameter bytes: 00 01 gives 1.
  return bytes[4] * 256 + bytes[5];
}

std::string AddressText(const AclAddressReply& reply, std::size_t offset) {
  if (offset >= sizeof reply.bytes) return {};
  const char* begin = reply.bytes + offset;
  const char* end = reply.bytes + sizeof reply.bytes;
  // The text stops at the first NUL, or at the end of the 240 bytes when there is none.
  return std::string(begin, std::find(begin, end, '\0'));
}

}  // namespace aerobind
