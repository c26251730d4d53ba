/*
 * Creates raw TCP printer ports named by an address and the first free number. AddMonitorPort
 * installs a monitor and hands a filled record and extension to AddXcvPort, which sends "AddPort"
 * for base_1, base_2 and onward through that monitor's transceive handle until a name is not
 * already taken, then configures it. AddStandardTcpPort walks the same numbers through
 * ReplaceStandardTcpPort, which deletes and re-adds each name on the Standard TCP/IP Port monitor.
 * FillPortData gives both paths their starting record.
 */
#include "setup/operations/tcp_port_creation.h"

#include <string>

#include "Nimbrel/port_commands.h"
#include "Nimbrel/product_settings.h"
#include "platform/kernel/text.h"
#include "setup/operations/ipv6_address.h"

namespace setup {

namespace {

// Suffixes run from 1 to this; once all are taken, both adders give up.
constexpr int kMaxPortNumber = 99;
constexpr int kMaxXcvNameChars = 99;
constexpr DWORD kDeletePauseMs = 200;
constexpr DWORD kMonitorAnswerBytes = 100;

// Copies the text into a record's field, cut to fit, NUL-terminated.
template <std::size_t N>
void SetField(WCHAR (&field)[N], std::u16string_view text) {
  korla::text::CopyTruncated(text, field, N);
}

std::u16string NumberedName(std::u16string_view base, int n) {
  std::u16string name(base);
  name += u"_";
  for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
  return name.substr(0, 63);
}

// The raw-TCP record setup gives every port: port 9100, SNMP on with the
// product's read community, the address as host and (cut) as IP address.
void FillPortData(PCWSTR address, PORT_DATA_1* config) {
  *config = {};
  // The record was zeroed just above, so every field not set here and the tail of each string
  // field stay zero.
  config->dwVersion = 1;
  config->dwProtocol = PROTOCOL_RAWTCP_TYPE;
  config->cbSize = sizeof(PORT_DATA_1);
  config->dwPortNumber = DEFAULT_RAW_PORT_NUMBER;
  config->dwSNMPEnabled = 1;
  config->dwSNMPDevIndex = 1;
  SetField(config->sztHostAddress, address);
  SetField(config->sztSNMPCommunity, nimbrel::ReadSnmpCommunity());
  SetField(config->sztIPAddress, address);
}

}  // namespace

int AddXcvPort(PCWSTR xcvName, PORT_DATA_1* config, PORT_DATA_EXT* ext) {
  nimbrel::XcvHandle xcv(xcvName);
  if (!xcv.ok()) return 1;
  // Copied before the loop, since the accepted name is written over config->sztPortName.
  const std::u16string base = config->sztPortName;
  for (int n = 1; n <= kMaxPortNumber; ++n) {
    const std::u16string name = NumberedName(base, n);
    DWORD status = 0;
    // A failed send ends the search at once; only the monitor's status decides whether the next
    // number is tried.
    if (!xcv.Send(nimbrel::kCmdAddPort, name.c_str(), nimbrel::NameBytes(name.c_str()), nullptr, 0, &status)) return 1;
    if (status == ERROR_ALREADY_EXISTS) continue;
    if (status != ERROR_SUCCESS) return 1;
    SetField(config->sztPortName, name);
    DWORD answer = 0;
    // The result rests on "AddPort" alone; the extension is sent only when the configure command
    // was sent and ext is given, and its status is not checked.
    if (xcv.Send(nimbrel::kCmdConfigurePort, config, sizeof *config, &answer, sizeof answer, &status) && ext) {
      SetField(ext->sztPortName, name);
      xcv.Send(nimbrel::kCmdSetConfigExData, ext, sizeof *ext, nullptr, 0, &status);
    }
    return 0;
  }
  return 1;
}

BOOL AddMonitorPort(PCWSTR address, PCWSTR monitorName, PCWSTR monitorDll, WCHAR portName[kPortNameChars]) {
  portName[0] = 0;
  std::u16string xcvName = u",XcvMonitor ";
  xcvName += monitorName;
  // A cut name would open another monitor's interface.
  if (xcvName.size() > kMaxXcvNameChars) return FALSE;
  std::u16string monitor = monitorName, dll = monitorDll;
  MONITOR_INFO_2W info{monitor.data(), nullptr, dll.data()};
  if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) && GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
    return FALSE;
  PORT_DATA_1 config;
  FillPortData(address, &config);
  SetField(config.sztPortName, u"IPP_" + std::u16string(address));
  PORT_DATA_EXT ext{};
  ext.dwVersion = 1;
  ext.cbSize = sizeof ext;
  // Tested on the host field, which keeps the whole address while the IP address field may be cut.
  ext.dwIsIPv6 = IsIpv6Address(config.sztHostAddress) ? 1 : 0;
  SetField(ext.sztAddress, address);
  SetField(ext.sztPortName, config.sztPortName);
  if (AddXcvPort(xcvName.c_str(), &config, &ext) != 0) return FALSE;
  lstrcpynW(portName, config.sztPortName, kPortNameChars);
  return TRUE;
}

std::optional<DWORD> ReplaceStandardTcpPort(const PORT_DATA_1& config) {
  DELETE_PORT_DATA_1 remove{};
  remove.dwVersion = 1;
  SetField(remove.psztPortName, config.sztPortName);
  nimbrel::XcvHandle xcv(u",XcvMonitor Standard TCP/IP Port");
  if (!xcv.ok()) return std::nullopt;
  BYTE answer[kMonitorAnswerBytes];
  DWORD status = 0;
  // The delete's outcome is ignored: a missing port is fine, and a port still in use survives it,
  // so the add then reports it as already existing.
  xcv.Send(nimbrel::kCmdDeletePort, &remove, sizeof remove, answer, sizeof answer, &status);
  Sleep(kDeletePauseMs);
  if (!xcv.Send(nimbrel::kCmdAddPort, &config, sizeof config, answer, sizeof answer, &status)) return std::nullopt;
  return status;
}

void AddStandardTcpPort(PCWSTR address, WCHAR portName[kPortNameChars]) {
  portName[0] = 0;
  PORT_DATA_1 config;
  FillPortData(address, &config);
  const std::u16string base = u"IPP_" + std::u16string(address);
  for (int n = 1; n <= kMaxPortNumber; ++n) {
    SetField(config.sztPortName, NumberedName(base, n));
    const std::optional<DWORD> status = ReplaceStandardTcpPort(config);
    // A monitor that would not open or take the command ends the search with portName empty.
    if (!status) return;
    if (*status == ERROR_SUCCESS) {
      lstrcpynW(portName, config.sztPortName, kPortNameChars);
      return;
    }
    // Only already-existing moves on to the next number; any other answer stops.
    if (*status != ERROR_ALREADY_EXISTS) return;
  }
}

}  // namespace setup
