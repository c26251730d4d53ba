/*
 * Classifies an address text as IPv4, IPv6 or neither and keeps its numeric bytes, converting
 * through WSAStringToAddressA. The constructor fills text, kind, bytes and validity once. Assign
 * copies them from another valid peer and drops the cached socket address. SocketAddress converts
 * again on first request and keeps the result until the next Assign. Both conversions of an IPv4
 * text go through ConversionText, so that text is converted in its normalized form.
 */
#include "Nimbrel/peer_address.h"

#include <algorithm>
#include <cstring>

#include "Nimbrel/address_syntax.h"

namespace nimbrel {

namespace {

// The conversion of a text of a family into a socket address; its length, or 0.
int Convert(const std::string& text, INT family, sockaddr_storage* address) {
  // WSAStringToAddressA takes a writable text, hence the copy.
  std::string copy = text;
  // In: room for a sockaddr_in (16 bytes) or a sockaddr_in6 (28). Out: the length written, which
  // Convert returns.
  INT length = family == AF_INET ? 16 : 28;
  *address = {};
  if (WSAStringToAddressA(copy.data(), family, nullptr, reinterpret_cast<LPSOCKADDR>(address), &length) != 0) return 0;
  return length;
}

// Every one of the four parts has a digit: "10.2..3" names no host.
bool HasFourNumbers(std::string_view text) {
  std::vector<std::string> parts;
  return SplitText(text, ".", &parts, true) == 3 && parts.size() == 4 &&
         std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
}

}  // namespace

CPeerAddress::CPeerAddress(std::string_view text) : text_(text) {
  sockaddr_storage address;
  if (IsDottedIpv4(text)) {
    // kind_ is still kPeerNone here, so ConversionText normalizes because the text is dotted. A
    // text such as "10.2..3" stops at HasFourNumbers and leaves the peer invalid, with kind
    // kPeerNone and no bytes.
    if (!HasFourNumbers(text) || !Convert(ConversionText(), AF_INET, &address)) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    numeric_.resize(4);
    // sin_addr is copied as stored, so numeric_ keeps network byte order.
    std::memcpy(numeric_.data(), &in->sin_addr, 4);
    kind_ = kPeerIpv4;
    valid_ = true;
  } else if (IsIpv6Literal(text) && Convert(text_, AF_INET6, &address)) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
    numeric_.resize(16);
    std::memcpy(numeric_.data(), &in6->sin6_addr, 16);
    kind_ = kPeerIpv6;
    valid_ = true;
  }
}

CPeerAddress& CPeerAddress::Assign(const CPeerAddress& source) {
  // A self, invalid or empty-text source changes nothing, and this peer keeps its own state.
  if (&source == this || !source.valid_ || source.text_.empty()) return *this;
  text_ = source.text_;
  valid_ = true;
  kind_ = source.kind_;
  numeric_ = source.numeric_;
  // The cached socket address came from the old text; dropping it makes the next SocketAddress
  // convert the new one.
  socketAddress_.reset();
  socketLength_ = 0;
  return *this;
}

IPAddr CPeerAddress::ipv4() const {
  IPAddr address = 0;
  if (kind_ == kPeerIpv4 && numeric_.size() == 4) std::memcpy(&address, numeric_.data(), 4);
  return address;
}

std::string CPeerAddress::ConversionText() const {
  return kind_ == kPeerIpv6 || !IsDottedIpv4(text_) ? text_ : NormalizeAddressText(text_);
}

const sockaddr* CPeerAddress::SocketAddress(int* length) {
  if (!valid_) return nullptr;
  if (!socketAddress_) {
    sockaddr_storage address;
    const int got = Convert(ConversionText(), kind_ == kPeerIpv4 ? AF_INET : AF_INET6, &address);
    // On a failed conversion nothing is cached and *length is left unwritten.
    if (!got) return nullptr;
    // The flow label is not ours to send; a zone the user typed stays.
    if (kind_ == kPeerIpv6) reinterpret_cast<sockaddr_in6*>(&address)->sin6_flowinfo = 0;
    socketAddress_ = address;
    socketLength_ = got;
  }
  *length = socketLength_;
  // The pointer is into this object and stays usable until the next Assign or the peer's end.
  return reinterpret_cast<const sockaddr*>(&*socketAddress_);
}

std::string AnsiAddressText(std::u16string_view text) {
  char narrow[128];
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), narrow,
                                    sizeof narrow, nullptr, nullptr);
  // WideCharToMultiByte returns 0 when the text does not fit in 128 bytes or cannot be converted,
  // which yields an empty string.
  return std::string(narrow, static_cast<std::size_t>(std::max(n, 0)));
}

}  // namespace nimbrel
