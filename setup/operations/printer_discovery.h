// The search for the product's printers on the local networks: an SNMPv1 or
// SLPv2 broadcast on every local IPv4 network, or SLP to the IPv6 link-local
// group, and the readers of the replies.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace setup {

// One found printer; zero-filled before it is written.
struct FoundPrinterRecord {
  WCHAR szModel[256];        // the model searched for
  WCHAR szAddress[256];      // the printer's address
  WCHAR szPrinterName[256];  // its own name from an SLP reply; empty from SNMP
};
static_assert(sizeof(FoundPrinterRecord) == 1536);

// The beginning of the sysObjectID under which the product's printers answer
// (1.3.6.1.4.1.64210.2, as encoded behind the OID's tag and length).
inline constexpr BYTE kProductSysObjectIdPrefix[9] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x83, 0xF5, 0x52, 0x02};

enum class SnmpRequest { SysObjectId, SysName };
// SNMP_GET_SYSOBJECTID or SNMP_GET_SYSNAME: an SNMPv1 GetRequest with request
// id 0 for sysObjectID.0 or sysName.0 (40 bytes with a 6-byte community).
std::vector<BYTE> BuildSnmpRequest(SnmpRequest request, std::string_view community);
// Whether a reply to SNMP_GET_SYSOBJECTID comes from one of the product's
// printers: long-form lengths throughout, the community, sysObjectID.0 and an
// OID value that begins with the product's prefix. Offsets behind the
// community move with its length.
bool IsPrinterSnmpReply(std::span<const BYTE> reply, std::string_view community);

// The record an IPv4 SLP reply makes for the model, or nothing: a reply of at
// least 100 bytes whose "MDL:" value equals `expected` in any letter case and
// that names a printer (without control characters, "\" or ",").
std::optional<FoundPrinterRecord> ReadIpv4SlpReply(std::span<const BYTE> reply, std::u16string_view model,
                                                   std::u16string_view expected, std::u16string_view sender);
// As above for the IPv6 search (70 bytes at least), the address being the
// reply's "x-ip-addr=" value, which must be an IP address.
std::optional<FoundPrinterRecord> ReadIpv6SlpReply(std::span<const BYTE> reply, std::u16string_view model,
                                                   std::u16string_view expected);
// Whether a sysName answer names the model: `expected` occurs in its last n
// bytes, n being the length of the model name (at most 63).
bool SysNameNamesModel(std::span<const BYTE> answer, std::u16string_view model, std::u16string_view expected);

// Fills `list` with the printers of the model found on every local IPv4
// network, by SNMP when nettype is "1", else by SLP. The printers report the
// model as its NETMDL/MDL text (empty without a configuration document).
void SearchPrintersIPv4(std::vector<FoundPrinterRecord>* list, PCWSTR model, PCWSTR nettype);
// Fills `list` with the printers of the model that answer SLP on IPv6.
void SearchPrintersIPv6(std::vector<FoundPrinterRecord>* list, PCWSTR model);
// The two searches with the model text the printers report given.
void SearchPrintersIPv4(std::vector<FoundPrinterRecord>* list, PCWSTR model, std::u16string_view expected, PCWSTR nettype);
void SearchPrintersIPv6(std::vector<FoundPrinterRecord>* list, PCWSTR model, std::u16string_view expected);

}  // namespace setup
