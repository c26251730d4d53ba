#include "platform/net/address_text.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace korla::net {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One part of an IPv4 text: decimal, 0-prefixed octal or 0x-prefixed hex.
std::optional<std::uint64_t> ParsePart(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
    if (part.empty()) return std::nullopt;
  } else if (part.size() > 1 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, base);
  if (ec != std::errc() || end != part.data() + part.size() || value > 0xFFFFFFFFu) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t max) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text)
    if (!IsDigit(c)) return std::nullopt;
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > max) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<Endpoint> ParseIpv4Endpoint(std::string_view text) {
  Endpoint out;
  out.family = Family::kIpv4;
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    const auto port = ParseDecimal(text.substr(colon + 1), 0xFFFF);
    if (!port) return std::nullopt;
    out.port = static_cast<std::uint16_t>(*port);
    text = text.substr(0, colon);
  }
  const auto address = ParseIpv4Numbers(text);
  if (!address) return std::nullopt;
  std::memcpy(out.address.data(), &*address, 4);
  return out;
}

std::optional<Endpoint> ParseIpv6Endpoint(std::string_view text) {
  Endpoint out;
  out.family = Family::kIpv6;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      const auto port = ParseDecimal(after.substr(1), 0xFFFF);
      if (!port) return std::nullopt;
      out.port = static_cast<std::uint16_t>(*port);
    }
    text = text.substr(1, close - 1);
  }
  if (const auto percent = text.find('%'); percent != std::string_view::npos) {
    const auto scope = ParseDecimal(text.substr(percent + 1), 0xFFFFFFFFu);
    if (!scope) return std::nullopt;
    out.scopeId = *scope;
    text = text.substr(0, percent);
  }
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  const std::string core(text);
  if (inet_pton(AF_INET6, core.c_str(), out.address.data()) != 1) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::uint32_t> ParseIpv4Numbers(std::string_view text) {
  std::uint64_t parts[4];
  int count = 0;
  for (;;) {
    const auto dot = text.find('.');
    if (count == 4) return std::nullopt;
    const auto value = ParsePart(text.substr(0, dot));
    if (!value) return std::nullopt;
    parts[count++] = *value;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  std::uint32_t host = 0;
  for (int i = 0; i < count - 1; ++i) {
    if (parts[i] > 255) return std::nullopt;
    host |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
  }
  const int lastBits = 8 * (5 - count);
  const std::uint64_t last = parts[count - 1];
  if (lastBits < 32 && last >> lastBits) return std::nullopt;
  host |= static_cast<std::uint32_t>(last);
  return htonl(host);
}

std::optional<Endpoint> ParseAddressText(std::string_view text, Family family) {
  switch (family) {
    case Family::kIpv4: return ParseIpv4Endpoint(text);
    case Family::kIpv6: return ParseIpv6Endpoint(text);
    default: return std::nullopt;
  }
}

std::string FormatAddressText(const Endpoint& endpoint) {
  char buffer[INET6_ADDRSTRLEN] = {};
  if (endpoint.family == Family::kIpv4) {
    inet_ntop(AF_INET, endpoint.address.data(), buffer, sizeof buffer);
    std::string text = buffer;
    if (endpoint.port) text += ":" + std::to_string(endpoint.port);
    return text;
  }
  inet_ntop(AF_INET6, endpoint.address.data(), buffer, sizeof buffer);
  std::string text = buffer;
  if (endpoint.scopeId) text += "%" + std::to_string(endpoint.scopeId);
  if (endpoint.port) text = "[" + text + "]:" + std::to_string(endpoint.port);
  return text;
}

}  // namespace korla::net
