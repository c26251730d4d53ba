// A printer's address as the wizard holds it: the text typed or resolved,
// its kind and numeric address, and its socket address once asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace nimbrel {

enum PeerKind { kPeerIpv4 = 0, kPeerIpv6 = 1, kPeerNone = 2 };

class CPeerAddress {
 public:
  CPeerAddress() = default;
  // Classifies the text: IPv4 (decimal parts, leading zeros allowed), IPv6
  // literal, or no address. Needs Windows Sockets started.
  explicit CPeerAddress(std::string_view text);

  // Takes the text, kind and numeric address of a valid source with a
  // non-empty text; leaves this one as it is otherwise.
  CPeerAddress& Assign(const CPeerAddress& source);

  bool valid() const { return valid_; }
  PeerKind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // 4 bytes in network order, or 16.
  const std::vector<BYTE>& numeric() const { return numeric_; }
  // The IPv4 address in network order (0 unless IPv4).
  IPAddr ipv4() const;
  // The socket address (built on first request and kept) and its length;
  // NULL for an invalid peer or a text the conversion refuses.
  const sockaddr* SocketAddress(int* length);
  // The text the conversions take: an IPv4 text with its leading zeros
  // dropped (so every part reads as decimal), any other text as it is.
  std::string ConversionText() const;

 private:
  std::string text_;
  bool valid_ = false;
  PeerKind kind_ = kPeerNone;
  std::vector<BYTE> numeric_;
  std::optional<sockaddr_storage> socketAddress_;
  int socketLength_ = 0;
};

// A typed address or host name in the ANSI code page, without best-fit
// characters, at most 128 bytes: the text a CPeerAddress is made of.
std::string AnsiAddressText(std::u16string_view text);

}  // namespace nimbrel
