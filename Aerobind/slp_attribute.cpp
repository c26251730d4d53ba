/*
 * Reads SLP replies: it checks that a datagram answers the program's attribute request and copies
 * one tag's value out of its text.
 */
#include "Aerobind/slp_attribute.h"

#include <algorithm>
#include <cstring>

namespace aerobind {

bool ExtractSlpAttribute(const char* reply, int length, const char* tag, char* value, char terminator) {
  // Cleared first, so value is empty on every failure; a value ends at the terminator, a NUL or
  // kSlpValueSpan bytes after the tag.
  value[0] = '\0';
  if (!reply || length <= 0 || !tag) return false;
  const std::string_view bytes(reply, static_cast<std::size_t>(length));
  const std::size_t at = bytes.find(std::string_view(tag));
  if (at == std::string_view::npos) return false;
  std::string_view rest = bytes.substr(at + std::strlen(tag), kSlpValueSpan);
  const auto end = std::find_if(rest.begin(), rest.end(), [&](char c) { return c == terminator || c == '\0'; });
  const std::size_t size = static_cast<std::size_t>(end - rest.begin());
  std::memcpy(value, rest.data(), size);
  value[size] = '\0';
  return true;
}

bool IsReplyToAttrRequest(std::string_view datagram) {
  constexpr unsigned char kAttrReply = 7;
  // SLPv2 header: version 2, function 7 (AttrRply), and the XID big-endian in bytes 10 and 11.
  if (datagram.size() < 12) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(datagram.data());
  return b[0] == 2 && b[1] == kAttrReply && ((b[10] << 8) | b[11]) == kSlpRequestXid;
}

}  // namespace aerobind
