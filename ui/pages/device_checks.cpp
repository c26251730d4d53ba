/*
 * Answers the device page's questions about a printer through the spooler and the security API:
 * its name, whether its queue is empty, whether its port belongs to a network monitor, whether the
 * user is an administrator, and its stored sleep time. Each variable-size query goes through
 * Queried, which asks first for the size and then for the data, and yields an empty buffer when
 * either step fails.
 */
#include "ui/pages/device_checks.h"

#include <span>
#include <string_view>
#include <vector>

#include "platform/spooler/winspool.h"
#include "ui/usb/sleep_time_frame.h"

namespace korla::ui {
namespace {

// The fixed buffer size for reading the stored sleep time; longer data is not read.
constexpr DWORD kSleepTimeBytes = 522;

// Calls `query(buffer, size, &needed)` twice: for the size, then for the data.
template <class Query>
std::vector<BYTE> Queried(Query query) {
  DWORD needed = 0;
  query(nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  // A size of zero or a failing second call both give an empty buffer, which every caller treats
  // as "could not read".
  if (needed == 0 || !query(buffer.data(), needed, &needed)) buffer.clear();
  return buffer;
}

}  // namespace

std::u16string PrinterNameOf(HANDLE printer) {
  // Level 1 gives PRINTER_INFO_1W, whose strings point into the same buffer.
  const auto buffer = Queried([&](BYTE* data, DWORD size, DWORD* needed) { return GetPrinterW(printer, 1, data, size, needed); });
  if (buffer.empty()) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_1W*>(buffer.data());
  return info->pName ? info->pName : u"";
}

bool IsPrinterIdle(LPCWSTR printerName) {
  DWORD count = 0;
  const auto buffer = Queried([&](BYTE* data, DWORD size, DWORD* needed) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, data, size, needed, &count);
  });
  // When the printers cannot be listed the printer counts as idle.
  if (buffer.empty()) return true;
  for (const auto& info : std::span(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data()), count))
    if (info.pPrinterName && std::u16string_view(info.pPrinterName) == printerName) return info.cJobs == 0;
  return true;
}

bool IsNetworkPortName(LPCWSTR portName) {
  DWORD count = 0;
  const auto buffer = Queried([&](BYTE* data, DWORD size, DWORD* needed) { return EnumPortsW(nullptr, 2, data, size, needed, &count); });
  if (buffer.empty()) return false;
  for (const auto& port : std::span(reinterpret_cast<const PORT_INFO_2W*>(buffer.data()), count)) {
    // Ports without a monitor name are passed over; the first matching port name gives the answer.
    if (!port.pPortName || std::u16string_view(port.pPortName) != portName || !port.pMonitorName) continue;
    const std::u16string_view monitor = port.pMonitorName;
    return monitor == u"TCPMON.DLL" || monitor == u"TCP MON" || monitor.find(u"WSD") != std::u16string_view::npos;
  }
  return false;
}

bool IsUserAdmin() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const auto buffer = Queried([&](BYTE* data, DWORD size, DWORD* needed) { return GetTokenInformation(token, TokenGroups, data, size, needed); });
  // The token is closed as soon as its groups are copied into the buffer.
  CloseHandle(token);
  if (buffer.empty()) return false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  bool admin = false;
  for (DWORD i = 0; i < groups->GroupCount && !admin; ++i) {
    const SID_AND_ATTRIBUTES& group = groups->Groups[i];
    // A group enabled for deny only does not count, even when its SID is Administrators.
    admin = (group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) == 0 && EqualSid(group.Sid, administrators);
  }
  FreeSid(administrators);
  return admin;
}

std::optional<int> StoredSleepTime(HANDLE printer) {
  std::byte data[kSleepTimeBytes];
  DWORD type = 0, got = 0;
  // Any error or a value that is not REG_SZ gives nothing.
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"SleepTime"), &type, reinterpret_cast<LPBYTE>(data), sizeof data, &got) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // The bytes counted are clamped to the buffer before parsing.
  return ParseStoredSleepTime(std::span(data, std::min<DWORD>(got, sizeof data)));
}

void StoreSleepTime(HANDLE printer, int minutes) {
  const std::u16string text = [&] {
    std::u16string digits;
    // std::to_string gives ASCII digits and possibly a minus sign, widened one by one.
    for (char c : std::to_string(minutes)) digits.push_back(static_cast<char16_t>(c));
    return digits;
  }();
  // The byte count includes the terminating zero: 15 minutes store 3 UTF-16 units, 6 bytes.
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"SleepTime"), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())),
                  static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

}  // namespace korla::ui
