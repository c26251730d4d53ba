/*
 * Lists the local printers, read at level 2. Each one shows its driver and its port, with the TCP
 * target for TCP/IP ports, and a "(default)" mark when its name matches the default printer
 * ignoring case. Each printer that can be opened also has its waiting jobs listed, up to 1000 of
 * them, indented under it.
 */
#include "tools/machine/show_printers.h"

#include <vector>

#include "platform/kernel/text.h"
#include "platform/spooler/port_monitors.h"
#include "platform/spooler/tcp_ports.h"
#include "platform/spooler/winspool.h"
#include "tools/machine/enumerated.h"
#include "tools/machine/jobs_command.h"

namespace korla::tools {
namespace {

std::string Text(const char16_t* s) { return text::Utf16ToUtf8(text::View(s)); }

// The port's name and, for a TCP/IP port, where it sends: "IP_10.0.0.5 (raw TCP to 10.0.0.5:9100)".
std::string PortText(const char16_t* name) {
  // Only ports of the standard or the product TCP monitor get a target; other ports, or TCP ports
  // whose configuration cannot be loaded, show their bare name. A protocol other than raw is
  // labelled LPR.
  std::string out = Text(name);
  const auto port = spooler::FindPort(text::View(name));
  if (!port || (port->kind != spooler::MonitorKind::StandardTcp && port->kind != spooler::MonitorKind::ProductTcp))
    return out;
  const auto tcp = spooler::LoadTcpPort(port->monitor, port->name);
  if (!tcp) return out;
  const std::string host = text::Utf16ToUtf8(spooler::TargetHost(*tcp, port->kind == spooler::MonitorKind::ProductTcp));
  const bool raw = tcp->config.dwProtocol == PROTOCOL_RAWTCP_TYPE;
  return out + " (" + (raw ? "raw TCP to " : "LPR to ") + host + ":" + std::to_string(tcp->config.dwPortNumber) + ")";
}

// The size includes the terminating null. A default printer named "Office" reports 7, and
// resize(size - 1) leaves its 6 characters. The result is empty when there is no default.
std::u16string DefaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  std::u16string name(size, u'\0');
  if (!size || !GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(size - 1);
  return name;
}

}  // namespace

void ShowPrinters(std::ostream& out) {
  DWORD printers = 0;
  auto list = Enumerated(
      [](LPBYTE buffer, DWORD size, DWORD* needed, DWORD* count) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, count);
      },
      &printers);
  // With no printers, the loop below does nothing, so this hint is the whole output.
  if (printers == 0) out << "no printers: korla-machine install-printer NAME --host ADDRESS installs one\n";
  const std::u16string defaultPrinter = DefaultPrinter();
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(list.data());
  for (DWORD i = 0; i < printers; ++i) {
    out << Text(info[i].pPrinterName) << (text::EqualsNoCase(text::View(info[i].pPrinterName), defaultPrinter) ? " (default)" : "")
        << "\n  driver: " << Text(info[i].pDriverName) << "\n  port:   " << PortText(info[i].pPortName)
        << "\n  jobs:   " << info[i].cJobs << "\n";
    HANDLE printer = nullptr;
    // A printer that cannot be opened is still listed above; only its jobs are skipped.
    if (!OpenPrinterW(info[i].pPrinterName, &printer, nullptr)) continue;
    DWORD jobs = 0;
    auto jobList = Enumerated(
        [printer](LPBYTE buffer, DWORD size, DWORD* needed, DWORD* count) {
          // Starts at job 0 and asks for at most 1000 jobs, at level 1, the form WriteJob takes.
          return EnumJobsW(printer, 0, 1000, 1, buffer, size, needed, count);
        },
        &jobs);
    for (DWORD j = 0; j < jobs; ++j) WriteJob(out << "    ", reinterpret_cast<const JOB_INFO_1W*>(jobList.data())[j]);
    ClosePrinter(printer);
  }
}

}  // namespace korla::tools
