// The port monitors of the machine and their ports. The monitors are
// stand-ins built into the spooler, chosen by the DLL a monitor is registered
// with: the local monitor (FILE:, LPT and COM ports, file-name ports), the USB
// monitor (USB001 upward), the Standard TCP/IP Port monitor, the product's
// TCP/IP port monitor and the WSD port monitor (the ports of the Web Services
// devices found on the network, kept under its Ports key); a monitor of any
// other DLL (a language monitor) has no ports.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::spooler {

enum class MonitorKind { Local, Usb, StandardTcp, ProductTcp, Wsd, NoPorts };

struct MonitorInfo {
  std::u16string name;
  std::u16string dll;
  MonitorKind kind = MonitorKind::NoPorts;
  bool builtIn = false;
  std::u16string uiDll;  // the monitor's user-interface DLL, empty when it has none
};

struct PortInfo {
  std::u16string name;
  std::u16string monitor;         // the monitor's name
  std::u16string monitorName;     // what PORT_INFO_2 reports as pMonitorName
  std::u16string description;
  MonitorKind kind = MonitorKind::NoPorts;
};

std::vector<MonitorInfo> Monitors();
std::optional<MonitorInfo> FindMonitor(std::u16string_view name);
// The registry key of a monitor added with AddMonitorW.
std::u16string MonitorKeyPath(std::u16string_view name);
// The DLL the WSD port monitor is registered with.
inline constexpr std::u16string_view kWsdPortMonitorDll = u"WSDMon.dll";
MonitorKind KindOfDll(std::u16string_view dll);

std::vector<PortInfo> Ports();
std::vector<PortInfo> PortsOf(const MonitorInfo& monitor);
KORLA_EXPORT std::optional<PortInfo> FindPort(std::u16string_view name);
// Whether a printer prints to the port.
bool PortInUse(std::u16string_view port);

// A transceive command for a monitor; the returned status is the monitor's
// answer (ERROR_SUCCESS, ERROR_ALREADY_EXISTS, ...). *needed tells how many
// output bytes the answer takes.
DWORD MonitorXcv(const MonitorInfo& monitor, std::u16string_view command, std::span<const BYTE> in,
                 std::span<BYTE> out, DWORD* needed);

}  // namespace korla::spooler
