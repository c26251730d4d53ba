// SLPv2 messages as a printer's service agent reads and writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korla::peers {

struct AttributeRequest {
  std::uint16_t xid = 0;
  std::string language;
  std::string previousResponders;
  std::string url;  // a service type such as "service:printer:raw-tcp"
  std::string scopes;
  std::string tags;
};

// A well-formed Attribute Request of SLP version 2, or nothing: every length
// must lie inside the datagram.
std::optional<AttributeRequest> ParseAttributeRequest(std::span<const std::uint8_t> datagram);

// Whether a comma-separated SLP list holds an entry, ignoring case.
bool ListContains(const std::string& list, const std::string& entry);

// The Attribute Reply to a request, carrying an attribute list such as
// "(x-ip-addr=192.0.2.20),(printer-name=Office)".
std::vector<std::uint8_t> BuildAttributeReply(const AttributeRequest& request, const std::string& attributes);

}  // namespace korla::peers
