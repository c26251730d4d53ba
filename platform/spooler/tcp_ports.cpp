#include "platform/spooler/tcp_ports.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/spooler/port_monitors.h"
#include "platform/spooler/registry_key.h"

namespace korla::spooler {

namespace {

std::u16string PortsKeyPath(std::u16string_view monitor) { return MonitorKeyPath(monitor) + u"\\Ports"; }

template <std::size_t N>
bool Terminated(const WCHAR (&field)[N]) {
  return std::find(field, field + N, u'\0') != field + N;
}

}  // namespace

TcpPort DefaultTcpPort(std::u16string_view name) {
  TcpPort port;
  // The records travel as bytes: their padding is zero too, not stack contents.
  std::memset(&port.config, 0, sizeof port.config);
  std::memset(&port.ext, 0, sizeof port.ext);
  CopyField(port.config.sztPortName, name);
  port.config.dwVersion = 1;
  port.config.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  port.config.cbSize = sizeof(PORT_DATA_1);
  port.config.dwPortNumber = DEFAULT_RAW_PORT_NUMBER;
  port.config.dwSNMPEnabled = 1;
  port.config.dwSNMPDevIndex = 1;
  CopyField(port.ext.sztPortName, name);
  port.ext.dwVersion = 1;
  port.ext.cbSize = sizeof(PORT_DATA_EXT);
  return port;
}

std::optional<TcpPort> LoadTcpPort(std::u16string_view monitor, std::u16string_view name) {
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  RegistryKey key(HKEY_LOCAL_MACHINE, PortsKeyPath(monitor) + u"\\" + std::u16string(name));
  if (!key.ok()) return std::nullopt;
  TcpPort port = DefaultTcpPort(name);
  PORT_DATA_1& c = port.config;
  c.dwVersion = key.Dword(u"Version").value_or(1);
  c.dwProtocol = key.Dword(u"Protocol").value_or(PROTOCOL_RAWTCP_TYPE);
  CopyField(c.sztHostAddress, key.String(u"HostName"));
  CopyField(c.sztSNMPCommunity, key.String(u"SNMP Community"));
  c.dwDoubleSpool = key.Dword(u"Double Spool").value_or(0);
  CopyField(c.sztQueue, key.String(u"Queue"));
  CopyField(c.sztIPAddress, key.String(u"IPAddress"));
  c.dwPortNumber = key.Dword(u"PortNumber").value_or(DEFAULT_RAW_PORT_NUMBER);
  c.dwSNMPEnabled = key.Dword(u"SNMP Enabled").value_or(0);
  c.dwSNMPDevIndex = key.Dword(u"SNMP Index").value_or(0);
  CopyField(port.ext.sztAddress, key.String(u"Address"));
  port.ext.dwIsIPv6 = key.Dword(u"IsIPv6").value_or(0);
  CopyField(port.ext.sztMACAddress, key.String(u"MACAddress"));
  return port;
}

LONG SaveTcpPort(std::u16string_view monitor, const TcpPort& port) {
  const PORT_DATA_1& c = port.config;
  RegistryKey key(HKEY_LOCAL_MACHINE, PortsKeyPath(monitor) + u"\\" + FieldText(c.sztPortName), true);
  if (!key.ok()) return key.error();
  key.SetDword(u"Version", c.dwVersion);
  key.SetDword(u"Protocol", c.dwProtocol);
  key.SetString(u"HostName", FieldText(c.sztHostAddress));
  key.SetString(u"SNMP Community", FieldText(c.sztSNMPCommunity));
  key.SetDword(u"Double Spool", c.dwDoubleSpool);
  key.SetString(u"Queue", FieldText(c.sztQueue));
  key.SetString(u"IPAddress", FieldText(c.sztIPAddress));
  key.SetDword(u"PortNumber", c.dwPortNumber);
  key.SetDword(u"SNMP Enabled", c.dwSNMPEnabled);
  key.SetDword(u"SNMP Index", c.dwSNMPDevIndex);
  key.SetString(u"Address", FieldText(port.ext.sztAddress));
  key.SetDword(u"IsIPv6", port.ext.dwIsIPv6);
  key.SetString(u"MACAddress", FieldText(port.ext.sztMACAddress));
  return key.writeError();
}

LONG DeleteTcpPort(std::u16string_view monitor, std::u16string_view name) {
  RegistryKey ports(HKEY_LOCAL_MACHINE, PortsKeyPath(monitor), true);
  if (!ports.ok()) return ports.error();
  const std::u16string n(name);
  return RegDeleteTreeW(ports.handle(), n.c_str());
}

std::vector<std::u16string> TcpPortNames(std::u16string_view monitor) {
  return RegistryKey(HKEY_LOCAL_MACHINE, PortsKeyPath(monitor)).Subkeys();
}

std::u16string TargetHost(const TcpPort& port, bool productMonitor) {
  if (productMonitor && port.ext.dwIsIPv6 && port.ext.sztAddress[0]) return FieldText(port.ext.sztAddress);
  for (const std::u16string& host :
       {FieldText(port.config.sztHostAddress), FieldText(port.config.sztIPAddress), FieldText(port.ext.sztAddress)})
    if (!host.empty()) return host;
  return {};
}

std::optional<std::u16string> FindRawTcpPort(std::u16string_view monitor, std::u16string_view host, DWORD portNumber) {
  for (const auto& name : TcpPortNames(monitor)) {
    const auto port = LoadTcpPort(monitor, name);
    if (port && port->config.dwProtocol == PROTOCOL_RAWTCP_TYPE && port->config.dwPortNumber == portNumber &&
        text::EqualsNoCase(TargetHost(*port, false), host))
      return name;
  }
  return std::nullopt;
}

bool IsValidRecord(const PORT_DATA_1& r) {
  return r.cbSize == sizeof(PORT_DATA_1) && (r.dwProtocol == PROTOCOL_RAWTCP_TYPE || r.dwProtocol == PROTOCOL_LPR_TYPE) &&
         r.sztPortName[0] && Terminated(r.sztPortName) && Terminated(r.sztHostAddress) &&
         Terminated(r.sztSNMPCommunity) && Terminated(r.sztQueue) && Terminated(r.sztIPAddress) &&
         r.dwPortNumber <= 65535;
}

bool IsValidRecord(const PORT_DATA_EXT& r) {
  return r.cbSize == sizeof(PORT_DATA_EXT) && r.sztPortName[0] && Terminated(r.sztPortName) &&
         Terminated(r.sztAddress) && Terminated(r.sztMACAddress) && r.dwIsIPv6 <= 1;
}

bool IsValidRecord(const DELETE_PORT_DATA_1& r) { return r.psztPortName[0] && Terminated(r.psztPortName); }

}  // namespace korla::spooler
