#include "platform/spooler/port_monitors.h"

#include <cstring>

#include "platform/devices/usb_printer.h"
#include "platform/kernel/text.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/registry_key.h"
#include "platform/spooler/tcp_ports.h"

namespace korla::spooler {

namespace {

using text::EqualsNoCase;

// Where Windows keeps the local monitor's file-name ports.
constexpr std::u16string_view kLocalPortsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr std::u16string_view kFixedLocalPorts[] = {u"LPT1:", u"LPT2:", u"LPT3:", u"COM1:", u"COM2:", u"COM3:",
                                                    u"COM4:", u"FILE:"};
constexpr std::u16string_view kUsbMonitor = u"USB Monitor";

// The system's own port dialogs are not part of the machine: its monitors
// answer as monitors without a user interface.
const MonitorInfo kBuiltIn[] = {
    {u"Local Port", u"localspl.dll", MonitorKind::Local, true, u""},
    {u"Standard TCP/IP Port", u"tcpmon.dll", MonitorKind::StandardTcp, true, u""},
    {std::u16string(kUsbMonitor), u"usbmon.dll", MonitorKind::Usb, true, u""},
};

// The name a command takes as input: UTF-16 text with its NUL inside the bytes.
std::optional<std::u16string> NameInput(std::span<const BYTE> in) {
  const std::size_t chars = in.size() / sizeof(WCHAR);
  std::u16string s(chars, u'\0');
  if (chars) std::memcpy(s.data(), in.data(), chars * sizeof(WCHAR));
  const std::size_t end = s.find(u'\0');
  if (end == std::u16string::npos || end == 0) return std::nullopt;
  s.resize(end);
  return s;
}

template <class Record>
std::optional<Record> RecordInput(std::span<const BYTE> in) {
  if (in.size() < sizeof(Record)) return std::nullopt;
  Record r;
  std::memcpy(&r, in.data(), sizeof r);
  if (!IsValidRecord(r)) return std::nullopt;
  return r;
}

DWORD WriteOutput(const void* data, DWORD size, std::span<BYTE> out, DWORD* needed) {
  *needed = size;
  if (out.size() < size) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(out.data(), data, size);
  return ERROR_SUCCESS;
}

bool IsValidTcpPortName(std::u16string_view name) {
  return name.size() < 64 && name.find_first_of(u",\\") == std::u16string_view::npos;
}

bool OwnsPort(const MonitorInfo& monitor, std::u16string_view port) {
  for (const auto& p : PortsOf(monitor))
    if (EqualsNoCase(p.name, port)) return true;
  return false;
}

DWORD RemovePort(const MonitorInfo& monitor, std::u16string_view name) {
  if (!OwnsPort(monitor, name)) return ERROR_UNKNOWN_PORT;
  if (PortInUse(name)) return ERROR_BUSY;
  if (monitor.kind == MonitorKind::Local) {
    RegistryKey key(HKEY_LOCAL_MACHINE, kLocalPortsKey, true);
    const std::u16string n(name);
    return key.ok() ? RegDeleteValueW(key.handle(), n.c_str()) : ERROR_UNKNOWN_PORT;
  }
  return DeleteTcpPort(monitor.name, name);
}

// The product monitor's commands: ports by name, their records and extensions.
DWORD ProductXcv(const MonitorInfo& monitor, std::u16string_view command, std::span<const BYTE> in,
                 std::span<BYTE> out, DWORD* needed) {
  if (command == u"ConfigurePort") {
    const auto record = RecordInput<PORT_DATA_1>(in);
    if (!record) return ERROR_INVALID_PARAMETER;
    auto port = LoadTcpPort(monitor.name, FieldText(record->sztPortName));
    if (!port) return ERROR_UNKNOWN_PORT;
    port->config = *record;
    return SaveTcpPort(monitor.name, *port);
  }
  if (command == u"SetConfigExData") {
    const auto record = RecordInput<PORT_DATA_EXT>(in);
    if (!record) return ERROR_INVALID_PARAMETER;
    auto port = LoadTcpPort(monitor.name, FieldText(record->sztPortName));
    if (!port) return ERROR_UNKNOWN_PORT;
    port->ext = *record;
    return SaveTcpPort(monitor.name, *port);
  }
  const auto name = NameInput(in);
  if (!name || !IsValidTcpPortName(*name)) return ERROR_INVALID_PARAMETER;
  if (command == u"AddPort") {
    if (FindPort(*name)) return ERROR_ALREADY_EXISTS;
    return SaveTcpPort(monitor.name, DefaultTcpPort(*name));
  }
  if (command == u"DeletePort") return RemovePort(monitor, *name);
  const auto port = LoadTcpPort(monitor.name, *name);
  if (command == u"GetConfigInfo") return port ? WriteOutput(&port->config, sizeof port->config, out, needed) : ERROR_UNKNOWN_PORT;
  if (command == u"GetConfigExData") return port ? WriteOutput(&port->ext, sizeof port->ext, out, needed) : ERROR_UNKNOWN_PORT;
  return ERROR_INVALID_PARAMETER;
}

// The Standard TCP/IP Port monitor's commands: ports added and deleted by record.
DWORD StandardXcv(const MonitorInfo& monitor, std::u16string_view command, std::span<const BYTE> in,
                  std::span<BYTE> out, DWORD* needed) {
  if (command == u"AddPort") {
    const auto record = RecordInput<PORT_DATA_1>(in);
    if (!record || !IsValidTcpPortName(FieldText(record->sztPortName))) return ERROR_INVALID_PARAMETER;
    if (FindPort(FieldText(record->sztPortName))) return ERROR_ALREADY_EXISTS;
    TcpPort port = DefaultTcpPort(FieldText(record->sztPortName));
    port.config = *record;
    return SaveTcpPort(monitor.name, port);
  }
  if (command == u"DeletePort") {
    const auto record = RecordInput<DELETE_PORT_DATA_1>(in);
    if (!record) return ERROR_INVALID_PARAMETER;
    return RemovePort(monitor, FieldText(record->psztPortName));
  }
  if (command == u"GetConfigInfo") {
    const auto name = NameInput(in);
    const auto port = name ? LoadTcpPort(monitor.name, *name) : std::nullopt;
    return port ? WriteOutput(&port->config, sizeof port->config, out, needed) : ERROR_UNKNOWN_PORT;
  }
  return ERROR_INVALID_PARAMETER;
}

// The local monitor's commands: file-name ports by name.
DWORD LocalXcv(const MonitorInfo& monitor, std::u16string_view command, std::span<const BYTE> in) {
  const auto name = NameInput(in);
  if (!name) return ERROR_INVALID_PARAMETER;
  if (command == u"AddPort") {
    if (FindPort(*name)) return ERROR_ALREADY_EXISTS;
    RegistryKey key(HKEY_LOCAL_MACHINE, kLocalPortsKey, true);
    return key.ok() ? key.SetString(*name, u"") : key.error();
  }
  if (command == u"DeletePort") return RemovePort(monitor, *name);
  return ERROR_INVALID_PARAMETER;
}

}  // namespace

MonitorKind KindOfDll(std::u16string_view dll) {
  for (const auto& m : kBuiltIn)
    if (EqualsNoCase(m.dll, dll)) return m.kind;
  if (EqualsNoCase(dll, kProductPortMonitorDll)) return MonitorKind::ProductTcp;
  if (EqualsNoCase(dll, kWsdPortMonitorDll)) return MonitorKind::Wsd;
  return MonitorKind::NoPorts;
}

std::u16string MonitorKeyPath(std::u16string_view name) { return PrintPath(u"Monitors\\", name); }

std::vector<MonitorInfo> Monitors() {
  std::vector<MonitorInfo> list(std::begin(kBuiltIn), std::end(kBuiltIn));
  for (const auto& name : RegistryKey(HKEY_LOCAL_MACHINE, PrintPath(u"Monitors")).Subkeys()) {
    bool builtIn = false;
    for (const auto& m : kBuiltIn) builtIn = builtIn || EqualsNoCase(m.name, name);
    if (builtIn) continue;
    const std::u16string dll = RegistryKey(HKEY_LOCAL_MACHINE, MonitorKeyPath(name)).String(u"Driver");
    // A key without a driver holds only the ports of a monitor that is gone.
    if (dll.empty()) continue;
    const MonitorKind kind = KindOfDll(dll);
    list.push_back({name, dll, kind, false, kind == MonitorKind::ProductTcp ? std::u16string(kProductPortMonitorUiDll) : u""});
  }
  return list;
}

std::optional<MonitorInfo> FindMonitor(std::u16string_view name) {
  for (auto& m : Monitors())
    if (EqualsNoCase(m.name, name)) return m;
  return std::nullopt;
}

std::vector<PortInfo> PortsOf(const MonitorInfo& monitor) {
  std::vector<PortInfo> ports;
  switch (monitor.kind) {
    case MonitorKind::Local:
      for (auto name : kFixedLocalPorts) ports.push_back({std::u16string(name), monitor.name, u"Local Port", u"Local Port", monitor.kind});
      for (const auto& name : RegistryKey(HKEY_LOCAL_MACHINE, kLocalPortsKey).ValueNames()) {
        bool fixed = false;
        for (auto f : kFixedLocalPorts) fixed = fixed || EqualsNoCase(f, name);
        if (!fixed) ports.push_back({name, monitor.name, u"Local Port", u"Local Port", monitor.kind});
      }
      break;
    case MonitorKind::Usb: {
      // USB001 stands for the first USB printer; the USB printers of the
      // device tree bring their own ports, and the monitor's Ports key may
      // name more.
      std::vector<std::u16string> names = {u"USB001"};
      for (auto& name : devices::UsbPortNames()) names.push_back(std::move(name));
      for (auto& name : RegistryKey(HKEY_LOCAL_MACHINE, MonitorKeyPath(kUsbMonitor) + u"\\Ports").ValueNames())
        names.push_back(std::move(name));
      for (const auto& name : names) {
        bool listed = false;
        for (const auto& p : ports) listed = listed || EqualsNoCase(p.name, name);
        if (!listed) ports.push_back({name, monitor.name, u"Dynamic Print Monitor", u"Virtual printer port for USB", monitor.kind});
      }
      break;
    }
    case MonitorKind::StandardTcp:
      for (const auto& name : TcpPortNames(monitor.name)) ports.push_back({name, monitor.name, u"TCPMON.DLL", monitor.name, monitor.kind});
      break;
    case MonitorKind::ProductTcp:
      for (const auto& name : TcpPortNames(monitor.name)) ports.push_back({name, monitor.name, monitor.name, monitor.name, monitor.kind});
      break;
    case MonitorKind::Wsd:
      // A found device leaves its port (WSD-<id>) under the monitor's Ports key.
      for (const auto& name : RegistryKey(HKEY_LOCAL_MACHINE, MonitorKeyPath(monitor.name) + u"\\Ports").ValueNames())
        ports.push_back({name, monitor.name, u"WSD Port Monitor", u"WSD Port", monitor.kind});
      break;
    case MonitorKind::NoPorts:
      break;
  }
  return ports;
}

std::vector<PortInfo> Ports() {
  std::vector<PortInfo> all;
  for (const auto& m : Monitors()) {
    auto ports = PortsOf(m);
    all.insert(all.end(), ports.begin(), ports.end());
  }
  return all;
}

std::optional<PortInfo> FindPort(std::u16string_view name) {
  for (auto& p : Ports())
    if (EqualsNoCase(p.name, name)) return p;
  return std::nullopt;
}

bool PortInUse(std::u16string_view port) {
  for (const auto& name : PrinterNames()) {
    const auto printer = LoadPrinter(name);
    if (!printer) continue;
    std::u16string_view ports = printer->port;
    while (!ports.empty()) {
      const std::size_t cut = ports.find(u',');
      if (EqualsNoCase(ports.substr(0, cut), port)) return true;
      ports = cut == std::u16string_view::npos ? std::u16string_view() : ports.substr(cut + 1);
    }
  }
  return false;
}

DWORD MonitorXcv(const MonitorInfo& monitor, std::u16string_view command, std::span<const BYTE> in,
                 std::span<BYTE> out, DWORD* needed) {
  *needed = 0;
  if (command == u"MonitorUI") {
    if (monitor.uiDll.empty()) return ERROR_INVALID_PARAMETER;
    return WriteOutput(monitor.uiDll.c_str(), static_cast<DWORD>((monitor.uiDll.size() + 1) * sizeof(WCHAR)), out, needed);
  }
  if (command == u"PortExists") {
    const auto name = NameInput(in);
    if (!name) return ERROR_INVALID_PARAMETER;
    const DWORD exists = FindPort(*name) ? 1 : 0;
    return WriteOutput(&exists, sizeof exists, out, needed);
  }
  switch (monitor.kind) {
    case MonitorKind::ProductTcp: return ProductXcv(monitor, command, in, out, needed);
    case MonitorKind::StandardTcp: return StandardXcv(monitor, command, in, out, needed);
    case MonitorKind::Local: return LocalXcv(monitor, command, in);
    default: return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace korla::spooler
