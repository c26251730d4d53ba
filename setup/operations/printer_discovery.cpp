/*
 * Finds the product's printers on the local networks and turns their replies into records. The
 * IPv4 search binds one UDP socket per local address, broadcasts either one SNMP sysObjectID
 * request or four SLP attribute requests, and listens for a fixed window; SLP replies become
 * records at once, while SNMP replies only mark responders, each of which is then asked for its
 * sysName and recorded when the answer names the model. The IPv6 search waits, sends one SLP
 * request to the link-local group and reads the address from each reply. Every search clears the
 * list and brackets its work with WSAStartup and WSACleanup.
 */
#include "setup/operations/printer_discovery.h"

#include <algorithm>
#include <cstring>

#include "Aerobind/slp_attribute.h"
#include "Nimbrel/product_settings.h"
#include "platform/kernel/text.h"
#include "platform/net/winsock.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/local_network.h"
#include "setup/operations/setup_config.h"

namespace setup {

namespace {

constexpr USHORT kSnmpPort = 161, kSlpPort = 427;
// Each SLP send waits for its pause first, so three seconds pass before listening begins.
constexpr DWORD kSlpSendPausesMs[] = {1000, 500, 1000, 500};
constexpr DWORD kBroadcastListenMs = 5000;
constexpr DWORD kSysNameListenMs = 1000;
constexpr DWORD kIpv6SettleMs = 7000;
constexpr DWORD kIpv6ListenMs = 5000;
constexpr std::size_t kDatagramBytes = 1024;
// Responders beyond this count are not kept and so never asked for their sysName.
constexpr std::size_t kMaxResponders = 128;
constexpr std::size_t kMinIpv4SlpReply = 100, kMinIpv6SlpReply = 70;
constexpr std::size_t kMaxSysNameChars = 63;
// The community length the fixed reply offsets in IsPrinterSnmpReply are counted for.
constexpr std::size_t kDefaultCommunityLength = 6;
constexpr BYTE kSysObjectIdOid[10] = {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00};

// Two passes: the first asks for the UTF-16 length, the second converts; a failing conversion
// gives empty text.
std::u16string FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int chars = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (chars <= 0) return {};
  std::u16string out(static_cast<std::size_t>(chars), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, out.data(), chars);
  return out;
}

// Starts from a zero-filled record; each field is written through CopyTruncated bounded by that
// field's size in characters.
FoundPrinterRecord MakeRecord(std::u16string_view model, std::u16string_view address, std::u16string_view name) {
  FoundPrinterRecord record{};
  korla::text::CopyTruncated(model, record.szModel, std::size(record.szModel));
  korla::text::CopyTruncated(address, record.szAddress, std::size(record.szAddress));
  korla::text::CopyTruncated(name, record.szPrinterName, std::size(record.szPrinterName));
  return record;
}

// A printer name a reply may bring: no control characters, "\" or ",".
bool IsAcceptableName(std::u16string_view name) {
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F || c == u'\\' || c == u','; });
}

// A numeric IPv4 (four dotted parts) or IPv6 address.
bool IsAddressLiteral(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return false;
  // Without a colon exactly three dots are required, so shortened IPv4 forms such as "10.1" are
  // refused before parsing.
  if (text.find(':') == std::string::npos && std::count(text.begin(), text.end(), '.') != 3) return false;
  ADDRINFOA hints{};
  hints.ai_flags = AI_NUMERICHOST;
  ADDRINFOA* result = nullptr;
  // AI_NUMERICHOST makes getaddrinfo parse literals only, with no name lookup.
  if (getaddrinfo(text.c_str(), nullptr, &hints, &result) != 0) return false;
  freeaddrinfo(result);
  return true;
}

// The value after `tag` up to `terminator`, with the reply's bytes read as characters.
std::string Attribute(std::span<const BYTE> reply, const char* tag, char terminator) {
  char value[aerobind::kSlpValueSize];
  aerobind::ExtractSlpAttribute(reinterpret_cast<const char*>(reply.data()), static_cast<int>(reply.size()), tag, value,
                                terminator);
  return value;
}

struct SlpFields {
  std::u16string model, name;
};

// The reply's model and printer name when both are there and acceptable.
std::optional<SlpFields> ReadSlpFields(std::span<const BYTE> reply, std::size_t minimum) {
  if (reply.size() < minimum) return std::nullopt;
  // The model is the text after "MDL:" up to ";", the name the text after "(printer-name=" up to
  // ")"; both are converted from the ANSI code page.
  SlpFields fields{FromAnsi(Attribute(reply, "MDL:", ';')), FromAnsi(Attribute(reply, "(printer-name=", ')'))};
  if (fields.model.empty() || fields.name.empty() || !IsAcceptableName(fields.name)) return std::nullopt;
  return fields;
}

std::u16string AddressText(const sockaddr_in& address) {
  // s_addr is held in network order, so its first byte in memory is the first dotted part.
  const auto* o = reinterpret_cast<const BYTE*>(&address.sin_addr.s_addr);
  const std::string text = std::to_string(o[0]) + "." + std::to_string(o[1]) + "." + std::to_string(o[2]) + "." + std::to_string(o[3]);
  return std::u16string(text.begin(), text.end());
}

// One datagram before the deadline (GetTickCount); its size, or 0 once the
// deadline passed or the receipt failed.
// A sender flooding the socket cannot keep the listening going.
template <class Address>
std::size_t ReceiveBefore(SOCKET s, DWORD start, DWORD listenMs, std::vector<BYTE>* buffer, Address* from) {
  // The deadline stays fixed at `start`; unsigned subtraction keeps working across a GetTickCount
  // wrap, and each call sets the receive timeout to what is left, for example 800 ms once 4200 of
  // 5000 ms have passed.
  const DWORD elapsed = GetTickCount() - start;
  if (elapsed >= listenMs) return 0;
  const DWORD left = listenMs - elapsed;
  // A timeout that cannot be set ends the listening rather than risking a receive with no limit.
  if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&left), sizeof left) != 0) return 0;
  *from = {};
  int fromLength = sizeof *from;
  const int got = recvfrom(s, reinterpret_cast<char*>(buffer->data()), static_cast<int>(buffer->size()), 0,
                           reinterpret_cast<sockaddr*>(from), &fromLength);
  // A failure, a timeout and an empty datagram all give 0, which ends the callers' loops.
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::string Community() {
  const std::u16string community = nimbrel::ReadSnmpCommunity();
  std::string narrow;
  // Each UTF-16 unit is narrowed to its low byte.
  for (char16_t c : community) narrow += static_cast<char>(c);
  return narrow;
}

// The address is taken as already in network order (inet_addr, INADDR_BROADCAST); only the port is
// converted.
sockaddr_in Ipv4(ULONG address, USHORT port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = address;
  a.sin_port = htons(port);
  return a;
}

// The broadcast and listening of one local address; SNMP then asks each
// responder for its name.
void SearchFrom(const char* localAddress, bool snmp, std::u16string_view model, std::u16string_view expected,
                std::vector<FoundPrinterRecord>* list) {
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return;
  const BOOL on = TRUE;
  // Port 0 lets the system choose the source port, while the bound address makes the broadcast
  // leave from that local address.
  const sockaddr_in local = Ipv4(inet_addr(localAddress), 0);
  if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
      bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    closesocket(s);
    return;
  }
  // The same community is put into the request and looked for in the replies, so the shifted
  // offsets in IsPrinterSnmpReply line up with the request.
  const std::string community = Community();
  const sockaddr_in everyone = Ipv4(INADDR_BROADCAST, snmp ? kSnmpPort : kSlpPort);
  auto sendTo = [&](const sockaddr_in& to, std::span<const BYTE> bytes) {
    sendto(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
  };
  if (snmp) {
    sendTo(everyone, BuildSnmpRequest(SnmpRequest::SysObjectId, community));
  } else {
    for (DWORD pause : kSlpSendPausesMs) {
      Sleep(pause);
      sendTo(everyone, aerobind::SLP_ATTR_REQUEST);
    }
  }
  std::vector<BYTE> buffer(kDatagramBytes);
  std::vector<sockaddr_in> responders;
  sockaddr_in from;
  const DWORD start = GetTickCount();
  while (const std::size_t got = ReceiveBefore(s, start, kBroadcastListenMs, &buffer, &from)) {
    const std::span<const BYTE> reply(buffer.data(), got);
    if (snmp) {
      // SNMP responders are only collected here; their sysName is asked after the broadcast window
      // ends, on the same socket.
      if (IsPrinterSnmpReply(reply, community) && responders.size() < kMaxResponders) responders.push_back(from);
    } else if (auto record = ReadIpv4SlpReply(reply, model, expected, AddressText(from))) {
      list->push_back(*record);
    }
  }
  const auto sysName = BuildSnmpRequest(SnmpRequest::SysName, community);
  for (const sockaddr_in& responder : responders) {
    // Asked at the SNMP port, whatever source port its reply came from.
    sendTo(Ipv4(responder.sin_addr.s_addr, kSnmpPort), sysName);
    // Each responder gets its own one-second window, so 128 responders can add up to about 128
    // seconds.
    const DWORD asked = GetTickCount();
    while (const std::size_t got = ReceiveBefore(s, asked, kSysNameListenMs, &buffer, &from)) {
      // Only the printer asked answers for itself.
      if (from.sin_addr.s_addr != responder.sin_addr.s_addr) continue;
      // With an empty expected text every answer matches, since find of an empty string succeeds.
      if (SysNameNamesModel({buffer.data(), got}, model, expected))
        list->push_back(MakeRecord(model, AddressText(from), u""));
    }
  }
  closesocket(s);
}

// The model text the printers of a model report, from the configuration.
std::u16string ExpectedModelText(PCWSTR model) {
  // Empty when no configuration is loaded or no model is given.
  WCHAR text[256] = {};
  if (!g_SetupConfig.empty() && model) GetConfigTextById(paths::kNetMdl, model, text);
  return text;
}

}  // namespace

// The second byte counts everything after the first two: 7 leading bytes, the community and 27
// trailing bytes make 34 + c in all, so a 6-byte community gives 40 bytes and a length byte of 38.
std::vector<BYTE> BuildSnmpRequest(SnmpRequest request, std::string_view community) {
  const auto c = static_cast<BYTE>(community.size());
  std::vector<BYTE> bytes = {0x30, static_cast<BYTE>(32 + c), 0x02, 0x01, 0x00, 0x04, c};
  for (const char ch : community) bytes.push_back(static_cast<BYTE>(ch));
  bytes.insert(bytes.end(), {0xA0, 0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                             0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01,
                             static_cast<BYTE>(request == SnmpRequest::SysObjectId ? 0x02 : 0x05), 0x00, 0x05, 0x00});
  return bytes;
}

bool IsPrinterSnmpReply(std::span<const BYTE> reply, std::string_view community) {
  // Everything behind the community moves with its length, as in the requests.
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(community.size()) - static_cast<std::ptrdiff_t>(kDefaultCommunityLength);
  // Offsets past the community shift by its length minus six: with an 8-byte community, offset 15
  // becomes 17.
  auto at = [&](std::size_t offset) { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + delta); };
  // The size check covers the last byte compared, since the prefix at 48 is nine bytes long and
  // ends just before 57; the community itself is compared at the unshifted offset 9.
  if (reply.size() < at(57)) return false;
  auto bytesAre = [&](std::size_t offset, std::span<const BYTE> expected) {
    return std::equal(expected.begin(), expected.end(), reply.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  const BYTE sequence[] = {0x30, 0x82}, response[] = {0xA2, 0x82};
  return bytesAre(0, sequence) &&
         std::equal(community.begin(), community.end(), reply.begin() + 9, [](char a, BYTE b) { return static_cast<BYTE>(a) == b; }) &&
         bytesAre(at(15), response) && bytesAre(at(28), sequence) && reply[at(33)] == 0x82 &&
         bytesAre(at(36), kSysObjectIdOid) && reply[at(46)] == 0x06 && bytesAre(at(48), kProductSysObjectIdPrefix);
}

std::optional<FoundPrinterRecord> ReadIpv4SlpReply(std::span<const BYTE> reply, std::u16string_view model,
                                                   std::u16string_view expected, std::u16string_view sender) {
  const auto fields = ReadSlpFields(reply, kMinIpv4SlpReply);
  // The model must equal the expected text ignoring case; the address is the datagram's source.
  if (!fields || !korla::text::EqualsNoCase(fields->model, expected)) return std::nullopt;
  return MakeRecord(model, sender, fields->name);
}

std::optional<FoundPrinterRecord> ReadIpv6SlpReply(std::span<const BYTE> reply, std::u16string_view model,
                                                   std::u16string_view expected) {
  const auto fields = ReadSlpFields(reply, kMinIpv6SlpReply);
  if (!fields) return std::nullopt;
  // The address comes from the reply's content, not from the sender, and must be a numeric IPv4 or
  // IPv6 literal.
  const std::string address = Attribute(reply, "x-ip-addr=", ')');
  if (!IsAddressLiteral(address) || !korla::text::EqualsNoCase(fields->model, expected)) return std::nullopt;
  return MakeRecord(model, std::u16string(address.begin(), address.end()), fields->name);
}

bool SysNameNamesModel(std::span<const BYTE> answer, std::u16string_view model, std::u16string_view expected) {
  // Example: a 7-character model reads the answer's last 7 bytes; a model of 80 characters still
  // reads at most 63, and a shorter answer is read whole.
  const std::size_t n = std::min({model.size(), kMaxSysNameChars, answer.size()});
  const auto tail = answer.last(n);
  return FromAnsi({reinterpret_cast<const char*>(tail.data()), tail.size()}).find(expected) != std::u16string::npos;
}

void SearchPrintersIPv4(std::vector<FoundPrinterRecord>* list, PCWSTR model, std::u16string_view expected, PCWSTR nettype) {
  // Cleared first, so a failed WSAStartup leaves the list empty.
  list->clear();
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  LocalAddressTable addresses;
  const int count = GetLocalIpv4Addresses(addresses);
  // A null nettype, or any text other than "1", selects SLP.
  const bool snmp = nettype && std::u16string_view(nettype) == u"1";
  // Each local address is searched in turn, appending to the same list.
  for (int i = 0; i < count; ++i) SearchFrom(addresses[i], snmp, model, expected, list);
  WSACleanup();
}

void SearchPrintersIPv6(std::vector<FoundPrinterRecord>* list, PCWSTR model, std::u16string_view expected) {
  list->clear();
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  ADDRINFOA hints{};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  ADDRINFOA* group = nullptr;
  // The group and port are parsed as numeric literals into a UDP IPv6 destination.
  if (getaddrinfo("FF02::116", "427", &hints, &group) == 0) {
    const SOCKET s = socket(group->ai_family, group->ai_socktype, group->ai_protocol);
    if (s != INVALID_SOCKET) {
      // Waits seven seconds, then sends the request once, unlike the four IPv4 SLP sends.
      Sleep(kIpv6SettleMs);
      sendto(s, reinterpret_cast<const char*>(aerobind::SLP_ATTR_REQUEST), sizeof aerobind::SLP_ATTR_REQUEST, 0,
             group->ai_addr, static_cast<int>(group->ai_addrlen));
      std::vector<BYTE> buffer(kDatagramBytes);
      sockaddr_in6 from;
      const DWORD start = GetTickCount();
      while (const std::size_t got = ReceiveBefore(s, start, kIpv6ListenMs, &buffer, &from)) {
        if (auto record = ReadIpv6SlpReply({buffer.data(), got}, model, expected)) list->push_back(*record);
      }
      closesocket(s);
    }
    freeaddrinfo(group);
  }
  WSACleanup();
}

// These overloads look the expected model text up in the configuration.
void SearchPrintersIPv4(std::vector<FoundPrinterRecord>* list, PCWSTR model, PCWSTR nettype) {
  SearchPrintersIPv4(list, model, ExpectedModelText(model), nettype);
}

void SearchPrintersIPv6(std::vector<FoundPrinterRecord>* list, PCWSTR model) {
  SearchPrintersIPv6(list, model, ExpectedModelText(model));
}

}  // namespace setup
