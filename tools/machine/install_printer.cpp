/*
 * Installs the driver and a printer through spooler calls, using files from the build.
 * InstallPrinter first checks the host and TCP port number. It then stages the driver files into a
 * fixed Windows temp folder and registers the driver, finds or creates a raw port through the
 * Standard TCP/IP Port monitor, adds the printer on that port, and makes it the default when the
 * machine has none. A failing step throws std::runtime_error through Fail, naming the step and its
 * Windows error. Steps that finished before the failure are not undone.
 */
#include "tools/machine/install_printer.h"

#include <arpa/inet.h>

#include <stdexcept>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/spooler/port_records.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/spooler/winspool.h"
#include "tools/common/windows_error.h"

namespace korla::tools {
namespace {

// The driver's files as setup copies them: renderer, user interface, language and picture modules,
// and the manual-duplex guide, which the user interface starts from the driver directory.
constexpr const char* kDriverFiles[] = {"mq4870dr.dll", "mq4870ui.dll", "KVT30enus.dll", "KVT30zhcn.dll",
                                        "KVT30ResBmp.dll", "Flipwise.exe"};
constexpr char16_t kStagingDir[] = u"C:\\Windows\\Temp\\KORLA driver";
constexpr char16_t kMonitor[] = u"Standard TCP/IP Port";

// The default argument is evaluated where Fail is called, so Fail must come straight after the
// failing call, before anything else can change the last error.
[[noreturn]] void Fail(const std::string& step, DWORD error = GetLastError()) {
  throw std::runtime_error(step + " failed: " + WindowsErrorText(error));
}

// An IPv4 or IPv6 address, or a host name of letters, digits and hyphens in dot-separated labels.
bool IsHostAddress(const std::string& host) {
  // An in6_addr is large enough for either family's result, so one buffer serves both inet_pton
  // tries.
  in6_addr address;
  if (::inet_pton(AF_INET, host.c_str(), &address) == 1 || ::inet_pton(AF_INET6, host.c_str(), &address) == 1)
    return true;
  // 253 is the longest host name accepted in all, and 63 is the longest label below.
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
    // With "a.b": find gives 1, so the label is "a" and start moves to 2; find then gives npos,
    // min turns it into 3, the label is "b", and end equals the size, so the result is true. "a."
    // fails on its empty last label.
    const std::size_t end = std::min(host.find('.', start), host.size());
    const std::string label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (end == host.size()) return true;
    start = end + 1;
  }
}

std::u16string Staged(const char* file) { return std::u16string(kStagingDir) + u"\\" + text::Utf8ToUtf16(file); }

void AddDriver(const std::filesystem::path& buildBin) {
  for (const char* file : kDriverFiles) {
    if (!kernel::InstallProgram(buildBin / file, Staged(file))) Fail(std::string("staging ") + file);
  }
  // The driver and user interface paths name the staged copies, not the build files.
  std::u16string name = kModelName, environment = u"Windows x64", driver = Staged("mq4870dr.dll"),
                 ui = Staged("mq4870ui.dll"), datatype = u"RAW";
  std::u16string dependent;
  // The dependent files form a multi-string: a NUL after each name, then one more NUL that ends
  // the list. The u16string keeps these NULs inside it.
  for (const char* file : {"KVT30enus.dll", "KVT30zhcn.dll", "KVT30ResBmp.dll", "Flipwise.exe"}) {
    dependent += Staged(file);
    dependent += u'\0';
  }
  dependent += u'\0';
  // The fields in DRIVER_INFO_3 order are: version 3, name, environment, driver path, data file,
  // config file, help file, dependent files, monitor and default datatype. The user interface
  // module serves as both the data file and the config file.
  DRIVER_INFO_3W info{3, name.data(), environment.data(), driver.data(), ui.data(), ui.data(),
                      nullptr, dependent.data(), nullptr, datatype.data()};
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) Fail("AddPrinterDriverW");
}

void AddRawPort(const std::u16string& portName, const std::u16string& host, DWORD portNumber) {
  // ",XcvMonitor " followed by a monitor name opens the monitor itself, not a printer, so XcvDataW
  // can talk to it. Adding ports needs administer access to the server.
  std::u16string xcv = u",XcvMonitor " + std::u16string(kMonitor);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE monitor = nullptr;
  if (!OpenPrinterW(xcv.data(), &monitor, &defaults)) Fail("opening the Standard TCP/IP Port monitor");
  PORT_DATA_1 record{};
  spooler::CopyField(record.sztPortName, portName);
  record.dwVersion = 1;
  record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  // The same host string fills both the host address and the IP address fields.
  record.cbSize = sizeof record;
  spooler::CopyField(record.sztHostAddress, host);
  spooler::CopyField(record.sztIPAddress, host);
  record.dwPortNumber = portNumber;
  DWORD needed = 0, status = 0;
  const BOOL ok = XcvDataW(monitor, u"AddPort", reinterpret_cast<PBYTE>(&record), sizeof record, nullptr, 0, &needed,
                           &status);
  // The error is read before ClosePrinter, which could overwrite it.
  const DWORD error = GetLastError();
  ClosePrinter(monitor);
  if (!ok) Fail("XcvDataW AddPort", error);
  // XcvDataW can succeed as a call while the monitor reports its own failure in status, so both
  // results are checked.
  if (status != ERROR_SUCCESS) Fail("adding the port " + text::Utf16ToUtf8(portName), status);
}

// The raw port to host:portNumber: the one there is, else a new one named
// after the address (and the port number when it is not the usual one).
std::u16string RawPortFor(const std::u16string& host, DWORD portNumber) {
  if (auto existing = spooler::FindRawTcpPort(kMonitor, host, portNumber)) return *existing;
  std::u16string name = u"IP_" + host;
  if (portNumber != DEFAULT_RAW_PORT_NUMBER) name += u"_" + text::Utf8ToUtf16(std::to_string(portNumber));
  const std::u16string base = name;
  for (int n = 2; spooler::LoadTcpPort(kMonitor, name); ++n) name = base + u"_" + text::Utf8ToUtf16(std::to_string(n));
  AddRawPort(name, host, portNumber);
  return name;
}

}  // namespace

InstalledPrinter InstallPrinter(const PrinterToInstall& request) {
  // The host is checked in UTF-8 because IsHostAddress works on bytes.
  if (!IsHostAddress(text::Utf16ToUtf8(request.host)))
    throw std::invalid_argument("\"" + text::Utf16ToUtf8(request.host) +
                                "\" is not a host: give an IP address or a host name such as 127.0.0.1");
  // port is an unsigned DWORD, so the test against 1 rejects 0.
  if (request.port < 1 || request.port > 65535)
    throw std::invalid_argument("port " + std::to_string(request.port) + " is not a TCP port: give 1 to 65535");
  // The driver is added on every install, before a port or printer exists.
  AddDriver(request.buildBin);
  InstalledPrinter installed;
  installed.port = RawPortFor(request.host, request.port);
  // Local copies are needed because PRINTER_INFO_2W takes non-const pointers, and they stay alive
  // until AddPrinterW returns.
  std::u16string printer = request.printerName, portName = installed.port, driver = kModelName,
                 processor = u"winprint", datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.data();
  info.pPortName = portName.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!handle) Fail("adding the printer \"" + text::Utf16ToUtf8(printer) + "\"");
  // Only the new printer's existence matters here, so its handle is closed at once.
  ClosePrinter(handle);
  // The first printer becomes the default, as on Windows.
  DWORD size = 0;
  // With no buffer, GetDefaultPrinterW fails with ERROR_INSUFFICIENT_BUFFER when a default exists.
  // Any other failure is taken to mean there is no default yet.
  if (!GetDefaultPrinterW(nullptr, &size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    if (!SetDefaultPrinterW(printer.c_str())) Fail("making \"" + text::Utf16ToUtf8(printer) + "\" the default printer");
    installed.isDefault = true;
  }
  return installed;
}

}  // namespace korla::tools
