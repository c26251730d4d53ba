/*
 * Picks printer and port names that do not collide with what the spooler holds. Both read the
 * spooler's current list, take every name that contains the base and is longer than it, read a
 * numeric suffix from its last characters and choose a number above the highest. Printer names get
 * a blank and four digits, port names three digits directly after the base, counted only among
 * TCPMON.DLL ports.
 */
#include "setup/operations/printer_names.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace setup {

namespace {

constexpr std::size_t kMaxNetPorts = 256;
constexpr std::size_t kMaxPortName = 255;
constexpr DWORD kEnumPortsPauseMs = 200;

// The decimal number the digits at the start of `digits` give; 0 when it
// does not begin with one.
int LeadingNumber(std::u16string_view digits) {
  int value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The suffix of a name that holds the base and is longer than it, read from
// its last `width` characters; nothing for any other name.
std::optional<int> SuffixNumber(std::u16string_view name, std::u16string_view base, std::size_t width) {
  // The base may occur anywhere in the name; with base "Office" and width 4, "Office 0003" gives
  // 3, and "Office A" gives 0 from "ce A".
  if (name.size() <= base.size() || name.find(base) == std::u16string_view::npos) return std::nullopt;
  return LeadingNumber(name.substr(name.size() - std::min(width, name.size())));
}

std::u16string Formatted(PCWSTR format, int number) {
  WCHAR text[16] = {};
  swprintf_s(text, std::size(text), format, number);
  return text;
}

}  // namespace

std::vector<BYTE> LocalPrinters(DWORD& count) {
  DWORD needed = 0;
  count = 0;
  // The first call has no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER; success
  // (nothing to list) or any other error gives an empty buffer.
  if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return {};
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return {};
  return buffer;
}

std::u16string MakeUniquePrinterName(const std::u16string& base, int* number) {
  DWORD count = 0;
  const std::vector<BYTE> buffer = LocalPrinters(count);
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // The empty-buffer test keeps the records from being read when listing failed.
  for (DWORD i = 0; i < count && !buffer.empty(); ++i) {
    if (!printers[i].pPrinterName) continue;
    const auto suffix = SuffixNumber(printers[i].pPrinterName, base, 4);
    // The number is only ever raised: starting at 1 with "Office 0004" and "Office 0001" present,
    // it ends at 5 in either order.
    if (suffix && *suffix >= *number) *number = *suffix + 1;
  }
  // "%.4d" pads to at least four digits: 5 becomes "0005".
  return base + u" " + Formatted(u"%.4d", *number);
}

std::u16string MakeUniquePortName(const std::u16string& base) {
  DWORD needed = 0, count = 0;
  // The first call only sizes the buffer; its result is not checked.
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
  Sleep(kEnumPortsPauseMs);
  std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
  const BOOL listed = EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count);
  Sleep(kEnumPortsPauseMs);
  if (!listed) return {};
  std::vector<std::u16string> names;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // Only ports whose monitor name is exactly "TCPMON.DLL" are counted; the comparison is
    // case-sensitive.
    if (!ports[i].pMonitorName || !ports[i].pPortName || std::u16string_view(ports[i].pMonitorName) != u"TCPMON.DLL")
      continue;
    // A 257th matching port shows a message box and gives an empty name.
    if (names.size() == kMaxNetPorts) {
      MessageBoxW(nullptr, u"Find Net Port Error", nullptr, MB_OK);
      return {};
    }
    names.emplace_back(std::u16string_view(ports[i].pPortName).substr(0, kMaxPortName));
  }
  std::optional<int> highest;
  for (const auto& name : names) {
    // The highest suffix is never taken below 1: with base "IP_", "IP_007" gives "IP_008", a lone
    // "IP_000" gives "IP_002", and no matching port gives "IP_001".
    if (const auto suffix = SuffixNumber(name, base, 3)) highest = std::max({highest.value_or(1), *suffix, 1});
  }
  return base + Formatted(u"%.3d", highest ? *highest + 1 : 1);
}

}  // namespace setup
