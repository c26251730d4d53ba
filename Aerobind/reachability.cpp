/*
 * Each check brackets its own WSAStartup and WSACleanup, so it can run alone, as the tests do. It
 * can also run from VerifyPrinterReachable, which tries SNMP first and SLP only after a nonzero
 * SNMP result.
 */
#include "Aerobind/reachability.h"

#include <cstring>

#include "Aerobind/net_snmp_get.h"
#include "Aerobind/slp_attribute.h"
#include "Aerobind/usb_channel.h"
#include "Nimbrel/product_settings.h"

namespace aerobind {
namespace {

constexpr const char* kIfPhysAddress2 = ".1.3.6.1.2.1.2.2.1.6.2";
constexpr const char* kAddressTag = "x-ip-addr=";
constexpr DWORD kSettleMs = 7000;
constexpr DWORD kListenMs = 5000;
constexpr std::size_t kMaxExpected = 255;

// Converts to the ANSI code page in two calls, sizing then filling; empty text or a failed sizing
// gives an empty string.
std::string Narrow(std::u16string_view text) {
  if (text.empty()) return {};
  const int wide = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), wide, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace

int SnmpGetIfPhysAddress(const char* address) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  // A null address becomes empty text, which NetSnmpGet refuses with 1 before sending anything.
  const int result = NetSnmpGet(address ? address : "", Narrow(nimbrel::ReadSnmpCommunity()), kIfPhysAddress2);
  WSACleanup();
  return result;
}

bool SlpReplyNames(std::string_view datagram, const char* expected) {
  if (!IsReplyToAttrRequest(datagram)) return false;
  char value[kSlpValueSize];
  return ExtractSlpAttribute(datagram.data(), static_cast<int>(datagram.size()), kAddressTag, value) &&
         std::strcmp(value, expected) == 0;
}

int SlpFindPrinter(const char* expected) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* group = nullptr;
  int result = 1;
  // AI_NUMERICHOST keeps the group literal from any name lookup; 427 is the SLP port.
  if (getaddrinfo("FF02::116", "427", &hints, &group) == 0) {
    const SOCKET s = socket(group->ai_family, group->ai_socktype, group->ai_protocol);
    if (s != INVALID_SOCKET) {
      Sleep(kSettleMs);  // the printer joins the wireless network meanwhile
      sendto(s, reinterpret_cast<const char*>(SLP_ATTR_REQUEST), sizeof SLP_ATTR_REQUEST, 0, group->ai_addr,
             static_cast<int>(group->ai_addrlen));
      const DWORD timeout = kListenMs;
      // The timeout bounds each recvfrom, so every reply that does not match restarts the 5-second
      // wait; a timeout returns -1 and ends the loop with 1.
      if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout) == 0) {
        char buffer[1024];
        for (;;) {
          const int got = recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr);
          if (got <= 0) break;
          if (SlpReplyNames(std::string_view(buffer, static_cast<std::size_t>(got)), expected)) {
            result = 0;
            break;
          }
        }
      }
      closesocket(s);
    }
    freeaddrinfo(group);
  }
  WSACleanup();
  return result;
}

bool VerifyPrinterReachable(LPCWSTR port) {
  // Only 0 counts: an error status of 2 falls through to SLP just as a time-out does.
  if (SnmpGetIfPhysAddress(QueryPrinterAddress(port, 0).c_str()) == 0) return true;
  std::string expected = QueryPrinterAddress(port, 1);
  if (expected.size() > kMaxExpected) expected.resize(kMaxExpected);
  return SlpFindPrinter(expected.c_str()) == 0;
}

}  // namespace aerobind
