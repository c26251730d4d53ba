// inet_addr, inet_ntoa and the WSAStringToAddress/WSAAddressToString pairs.
#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "platform/net/address_text.h"
#include "platform/net/winsock_internal.h"

using namespace korla::net;

namespace {

Family FamilyOfAf(INT af) { return af == AF_INET ? Family::kIpv4 : af == AF_INET6 ? Family::kIpv6 : Family::kUnspecified; }

INT StringToAddress(std::string_view text, INT family, LPSOCKADDR address, LPINT addressLength) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  if (!addressLength) return WinsockFail(WSAEFAULT);
  const Family f = FamilyOfAf(family);
  if (f == Family::kUnspecified) return WinsockFail(WSAEINVAL);
  const auto endpoint = ParseAddressText(text, f);
  if (!endpoint) return WinsockFail(WSAEINVAL);
  sockaddr_storage storage;
  const int needed = SockaddrFromEndpoint(*endpoint, &storage);
  if (!address || *addressLength < needed) {
    *addressLength = needed;
    return WinsockFail(WSAEFAULT);
  }
  std::memcpy(address, &storage, static_cast<std::size_t>(needed));
  *addressLength = needed;
  return 0;
}

// The text of an address and the buffer length it needs with its NUL, or
// SOCKET_ERROR with the last error set.
INT AddressToString(LPSOCKADDR address, DWORD addressLength, std::string* text) {
  if (!WinsockStarted()) return SOCKET_ERROR;
  if (!address) return WinsockFail(WSAEINVAL);
  const auto endpoint = EndpointFromSockaddr(address, static_cast<int>(addressLength));
  if (!endpoint) return WinsockFail(WSAEINVAL);
  *text = FormatAddressText(*endpoint);
  return 0;
}

template <class Char>
INT CopyOut(const std::basic_string<Char>& text, Char* out, LPDWORD outLength) {
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (!out || *outLength < needed) {
    *outLength = needed;
    return WinsockFail(WSAEFAULT);
  }
  std::memcpy(out, text.c_str(), needed * sizeof(Char));
  *outLength = needed;
  return 0;
}

}  // namespace

WINAPI_EXPORT ULONG WSAAPI inet_addr(const char* cp) {
  if (!cp) return INADDR_NONE;
  return ParseIpv4Numbers(cp).value_or(INADDR_NONE);
}

WINAPI_EXPORT char* WSAAPI inet_ntoa(in_addr in) {
  static thread_local char buffer[16];
  Endpoint e;
  e.family = Family::kIpv4;
  std::memcpy(e.address.data(), &in, 4);
  const std::string text = FormatAddressText(e);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

WINAPI_EXPORT INT WSAAPI WSAStringToAddressA(LPSTR addressString, INT addressFamily, LPWSAPROTOCOL_INFOA,
                                             LPSOCKADDR address, LPINT addressLength) {
  if (!addressString) return WinsockFail(WSAEINVAL);
  return StringToAddress(addressString, addressFamily, address, addressLength);
}

WINAPI_EXPORT INT WSAAPI WSAStringToAddressW(LPWSTR addressString, INT addressFamily, LPWSAPROTOCOL_INFOW,
                                             LPSOCKADDR address, LPINT addressLength) {
  if (!addressString) return WinsockFail(WSAEINVAL);
  std::string narrow;
  for (const WCHAR* p = addressString; *p; ++p) {
    if (*p > 0x7F) return WinsockStarted() ? WinsockFail(WSAEINVAL) : SOCKET_ERROR;
    narrow += static_cast<char>(*p);
  }
  return StringToAddress(narrow, addressFamily, address, addressLength);
}

WINAPI_EXPORT INT WSAAPI WSAAddressToStringA(LPSOCKADDR address, DWORD addressLength, LPWSAPROTOCOL_INFOA,
                                             LPSTR addressString, LPDWORD addressStringLength) {
  if (!addressStringLength) return WinsockFail(WSAEINVAL);
  std::string text;
  if (AddressToString(address, addressLength, &text) != 0) return SOCKET_ERROR;
  return CopyOut(text, addressString, addressStringLength);
}

WINAPI_EXPORT INT WSAAPI WSAAddressToStringW(LPSOCKADDR address, DWORD addressLength, LPWSAPROTOCOL_INFOW,
                                             LPWSTR addressString, LPDWORD addressStringLength) {
  if (!addressStringLength) return WinsockFail(WSAEINVAL);
  std::string text;
  if (AddressToString(address, addressLength, &text) != 0) return SOCKET_ERROR;
  return CopyOut(korla::text::Utf8ToUtf16(text), addressString, addressStringLength);
}
