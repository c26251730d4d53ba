#include "platform/devices/usb_printer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/devices/device_tree.h"
#include "platform/devices/registry_values.h"
#include "platform/devices/setupapi.h"
#include "platform/devices/usb_connection.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

extern char** environ;

namespace korla::devices {
namespace {

std::string Escape(std::string_view value) {
  std::string out;
  for (unsigned char c : value) {
    if (c < 0x20 || c >= 0x7F || c == '%' || c == '=') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    unsigned byte = 0;
    if (std::sscanf(std::string(value.substr(i + 1, 2)).c_str(), "%2x", &byte) != 1) return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

// A decimal number that fits an int, and nothing else.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The USB part of an instance id ("USB\VID_1&PID_2\serial" -> "USB\VID_1&PID_2").
std::u16string HardwareIdOf(std::u16string_view instanceId) {
  return std::u16string(instanceId.substr(0, instanceId.find_last_of(u'\\')));
}

std::u16string PortName(DWORD number) {
  char name[16];
  std::snprintf(name, sizeof name, "USB%03u", number);
  return text::Utf8ToUtf16(name);
}

}  // namespace

std::string StateToText(const UsbPrinterState& s) {
  std::string out;
  auto line = [&](const char* key, const std::string& value) { out += std::string(key) + "=" + Escape(value) + "\n"; };
  line("sleepTime", std::to_string(s.sleepTime));
  line("address", s.address);
  line("address2", s.address2);
  line("ssid", s.ssid);
  line("securityType", std::to_string(s.securityType));
  line("key", s.key);
  line("wifiPages", std::to_string(s.wifiPages));
  line("jobs", std::to_string(s.jobs));
  line("jobsFolder", s.jobsFolder);
  line("replyStatus", std::to_string(s.replyStatus));
  line("replyLength", std::to_string(s.replyLength));
  line("replyDelay", std::to_string(s.replyDelay));
  line("replyNever", std::to_string(s.replyNever));
  line("replyCommand", std::to_string(s.replyCommand));
  return out;
}

std::optional<UsbPrinterState> StateFromText(std::string_view text, const UsbPrinterState& base) {
  UsbPrinterState s = base;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, eq);
    auto value = Unescape(line.substr(eq + 1));
    if (!value) return std::nullopt;
    std::string* textField = key == "address" ? &s.address : key == "address2" ? &s.address2 : key == "ssid" ? &s.ssid
                             : key == "key" ? &s.key : key == "jobsFolder" ? &s.jobsFolder : nullptr;
    int* numberField = key == "sleepTime" ? &s.sleepTime : key == "securityType" ? &s.securityType
                       : key == "wifiPages" ? &s.wifiPages : key == "jobs" ? &s.jobs : key == "replyStatus" ? &s.replyStatus
                       : key == "replyLength" ? &s.replyLength : key == "replyDelay" ? &s.replyDelay
                       : key == "replyNever" ? &s.replyNever : key == "replyCommand" ? &s.replyCommand : nullptr;
    if (textField) {
      *textField = *value;
    } else if (numberField) {
      auto number = Number(*value);
      if (!number) return std::nullopt;
      *numberField = *number;
    } else {
      return std::nullopt;
    }
  }
  return s;
}

std::string WriteLogLine(const UsbPrinterWrite& write) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line = std::to_string(write.connection) + " ";
  for (unsigned char c : write.bytes) {
    line += kHex[c >> 4];
    line += kHex[c & 0xF];
  }
  return line + "\n";
}

std::optional<std::vector<UsbPrinterWrite>> WritesFromLog(std::string_view text) {
  // More writes than any test's jobs make: a longer log is refused rather
  // than held at tens of times its size.
  constexpr std::size_t kMaxWrites = std::size_t{1} << 16;
  const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  std::vector<UsbPrinterWrite> writes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) return std::nullopt;  // a line the printer is still writing
    if (writes.size() == kMaxWrites) return std::nullopt;
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto connection = Number(line.substr(0, space));
    const std::string_view hex = line.substr(space + 1);
    if (!connection || *connection <= 0 || hex.size() % 2) return std::nullopt;
    UsbPrinterWrite write{*connection, {}};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int high = digit(hex[i]), low = digit(hex[i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      write.bytes += static_cast<char>(high * 16 + low);
    }
    writes.push_back(std::move(write));
  }
  return writes;
}

std::filesystem::path WriteLogFile(const std::filesystem::path& jobsFolder) { return jobsFolder / "writes.log"; }

namespace {

struct PluggedNode {
  DeviceNode node;
  std::vector<DeviceInterface> interfaces;
};

// One function of a composite device: "USB\VID_v&PID_p&MI_nn\<instance>&00nn".
DeviceNode FunctionNode(const UsbPrinterSpec& spec, std::u16string_view function, const std::vector<std::u16string>& compatible,
                        std::u16string_view className, const GUID& classGuid, std::u16string service) {
  const std::u16string usbId = HardwareIdOf(spec.usbInstanceId);
  const std::u16string instance = spec.usbInstanceId.substr(usbId.size() + 1);
  const std::u16string functionId = usbId + u"&MI_" + std::u16string(function);
  return DeviceNode{functionId + u"\\" + instance + u"&00" + std::u16string(function),
                    {usbId + u"&REV_0100&MI_" + std::u16string(function), functionId},
                    compatible,
                    std::u16string(className),
                    classGuid,
                    spec.name,
                    {},
                    u"(Standard USB Host Controller)",
                    std::move(service),
                    0,
                    {}};
}

// The printer device the USBPRINT enumerator makes for a printing interface.
DeviceNode UsbPrintNode(const UsbPrinterSpec& spec, std::u16string_view suffix, DWORD portNumber) {
  const std::u16string printerId = HardwareIdOf(spec.printerInstanceId) + std::u16string(suffix);
  const std::u16string model = printerId.substr(printerId.find(u'\\') + 1);
  const std::u16string instance = spec.printerInstanceId.substr(spec.printerInstanceId.find_last_of(u'\\'));
  return DeviceNode{printerId + instance, {printerId, model}, {u"GenPrintQueue"}, u"Printer", GUID_DEVCLASS_PRINTER,
                    spec.name, spec.name, {}, {}, 0, PortName(portNumber)};
}

// The device nodes of a printer: the USB device with the printing interface
// and its printer device; a multifunction printer's scanner (&MI_01), fax
// (&MI_02, a printing interface of its own on the next port, with its fax
// printer device) and web server (&MI_03) functions beside them.
std::vector<PluggedNode> NodesOf(const UsbPrinterSpec& spec) {
  const std::vector<std::u16string> printing = {u"USB\\Class_07&SubClass_01&Prot_02", u"USB\\Class_07&SubClass_01", u"USB\\Class_07"};
  const std::vector<std::u16string> vendor = {u"USB\\Class_FF&SubClass_FF&Prot_FF", u"USB\\Class_FF&SubClass_FF", u"USB\\Class_FF"};
  const std::u16string usbId = HardwareIdOf(spec.usbInstanceId);
  std::vector<PluggedNode> nodes;
  nodes.push_back({DeviceNode{spec.usbInstanceId, {usbId + u"&REV_0100", usbId}, printing, u"USB", GUID_DEVCLASS_USB,
                              u"USB Printing Support", {}, u"(Standard USB Host Controller)", u"usbprint", 0, {}},
                   {{GUID_DEVINTERFACE_USBPRINT, spec.portNumber}}});
  if (!spec.printerInstanceId.empty()) nodes.push_back({UsbPrintNode(spec, u"", spec.portNumber), {}});
  if (!spec.multifunction) return nodes;
  nodes.push_back({FunctionNode(spec, u"01", vendor, u"Image", GUID_DEVCLASS_IMAGE, {}), {}});
  nodes.push_back({FunctionNode(spec, u"02", printing, u"USB", GUID_DEVCLASS_USB, u"usbprint"),
                   {{GUID_DEVINTERFACE_USBPRINT, spec.portNumber + 1}}});
  if (!spec.printerInstanceId.empty()) nodes.push_back({UsbPrintNode(spec, u"_Fax", spec.portNumber + 1), {}});
  nodes.push_back({FunctionNode(spec, u"03", vendor, u"USB", GUID_DEVCLASS_USB, {}), {}});
  return nodes;
}

}  // namespace

bool PlugUsbPrinter(const UsbPrinterSpec& spec) {
  if (!IsValidInstanceId(spec.usbInstanceId)) return false;
  for (const auto& [node, interfaces] : NodesOf(spec))
    if (!PlugDevice(node, interfaces)) return false;
  return true;
}

bool UnplugUsbPrinter(const UsbPrinterSpec& spec) {
  bool ok = true;
  for (const auto& plugged : NodesOf(spec)) ok = UnplugDevice(plugged.node.instanceId) && ok;
  return ok;
}

// A readable part of the id and a hash of all of it, so that ids differing
// only in the characters left out, or in letters past the readable part, get
// sockets of their own and the name stays short enough for a socket address.
std::filesystem::path UsbPrinterSocket(std::u16string_view usbInstanceId) {
  std::string name;
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a of the upper-cased id
  for (char16_t c : usbInstanceId) {
    const char16_t lower = text::ToLower(c);
    hash = (hash ^ text::ToUpper(c)) * 1099511628211ull;
    if (name.size() < 24) name += (lower >= u'a' && lower <= u'z') || (lower >= u'0' && lower <= u'9') ? static_cast<char>(lower) : '_';
  }
  char suffix[20];
  std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(hash));
  return machine::RuntimeDir() / "usb" / (name + suffix + ".sock");
}

int StartVirtualUsbPrinter(const std::filesystem::path& program, const UsbPrinterSpec& spec, std::string_view settings) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> args = {program.string(),
                                   "--usb-id", text::Utf16ToUtf8(spec.usbInstanceId),
                                   "--port", std::to_string(spec.portNumber),
                                   "--name", text::Utf16ToUtf8(spec.name),
                                   "--ready-fd", "3", "--end-with-parent"};
  if (spec.multifunction) args.push_back("--multifunction");
  if (!spec.printerInstanceId.empty()) {
    args.push_back("--printer-id");
    args.push_back(text::Utf16ToUtf8(spec.printerInstanceId));
  }
  if (!settings.empty()) {
    args.push_back("--settings");
    args.emplace_back(settings);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  char byte = 0;
  ssize_t got;
  do got = ::read(ready[0], &byte, 1);
  while (got < 0 && errno == EINTR);
  ::close(ready[0]);
  if (error != 0) return -1;
  if (got != 1) {  // it ended without plugging the printer in
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

bool StopVirtualUsbPrinter(int pid) {
  if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<UsbPrinterState> ReadUsbPrinterState(std::u16string_view usbInstanceId) {
  auto connection = UsbConnection::Open(usbInstanceId);
  std::string reply;
  if (!connection || !connection->Request(usbprint::kGetState, {}, &reply)) return std::nullopt;
  return StateFromText(reply);
}

std::optional<std::vector<UsbPrinterWrite>> ReadUsbPrinterWrites(std::u16string_view usbInstanceId) {
  constexpr std::uintmax_t kMaxLog = 64 * 1024 * 1024;
  const auto state = ReadUsbPrinterState(usbInstanceId);
  if (!state) return std::nullopt;
  const std::filesystem::path file = WriteLogFile(state->jobsFolder);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return std::vector<UsbPrinterWrite>{};  // nothing written yet
  if (size > kMaxLog) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
  return WritesFromLog(text);
}

bool WriteUsbPrinterState(std::u16string_view usbInstanceId, const UsbPrinterState& state) {
  auto connection = UsbConnection::Open(usbInstanceId);
  return connection && connection->Request(usbprint::kSetState, StateToText(state), nullptr);
}

namespace {

// The USB<nnn> port of a USB printing interface, from its "Port Number".
std::optional<std::u16string> PortOf(const InterfaceEntry& entry) {
  const std::u16string params = InterfaceKey(entry.devicePath, GUID_DEVINTERFACE_USBPRINT) + u"\\#\\Device Parameters";
  const auto number = reg::ReadDword(params, u"Port Number");
  if (!number) return std::nullopt;
  return PortName(*number);
}

// The printer on a USB port, or nullptr with ERROR_DEVICE_NOT_CONNECTED.
std::unique_ptr<UsbConnection> ConnectToPort(std::u16string_view portName) {
  for (const auto& entry : InterfacesOfClass(GUID_DEVINTERFACE_USBPRINT)) {
    if (!entry.active || !IsPresent(entry.instanceId)) continue;
    const auto port = PortOf(entry);
    if (!port || !text::EqualsNoCase(*port, portName)) continue;
    if (auto connection = UsbConnection::Open(entry.instanceId)) return connection;
    break;
  }
  SetLastError(ERROR_DEVICE_NOT_CONNECTED);
  return nullptr;
}

// Sends a job whose bytes `next` gives piece by piece (an empty piece ends it).
template <class Source>
bool SendJob(std::u16string_view portName, Source next) {
  auto connection = ConnectToPort(portName);
  if (!connection || !connection->Request(usbprint::kJobStart, {}, nullptr)) return false;
  for (std::string piece = next(); !piece.empty(); piece = next())
    if (!connection->Request(usbprint::kJobData, piece, nullptr)) return false;
  return connection->Request(usbprint::kJobEnd, {}, nullptr);
}

constexpr std::size_t kPiece = usbprint::kMaxData;

}  // namespace

std::vector<std::u16string> UsbPortNames() {
  std::vector<std::u16string> names;
  for (const auto& entry : InterfacesOfClass(GUID_DEVINTERFACE_USBPRINT)) {
    auto port = PortOf(entry);
    if (!port) continue;
    bool known = false;
    for (const auto& name : names) known = known || text::EqualsNoCase(name, *port);
    if (!known) names.push_back(std::move(*port));
  }
  return names;
}

bool DeliverToUsbPort(std::u16string_view portName, std::string_view bytes) {
  std::size_t pos = 0;
  return SendJob(portName, [&] {
    const std::string piece(bytes.substr(pos, kPiece));
    pos += piece.size();
    return piece;
  });
}

bool DeliverFileToUsbPort(std::u16string_view portName, const std::filesystem::path& hostFile) {
  const int fd = machine::OpenInDrives(hostFile, O_RDONLY);
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  const bool sent = SendJob(portName, [&] {
    std::string piece(kPiece, '\0');
    ssize_t n;
    do n = ::read(fd, piece.data(), piece.size());
    while (n < 0 && errno == EINTR);
    piece.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return piece;
  });
  ::close(fd);
  return sent;
}

}  // namespace korla::devices
