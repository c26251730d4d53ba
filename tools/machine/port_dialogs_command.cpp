/*
 * Runs one of the spooler's port calls (add, configure or delete) for a single name, picking the
 * call from the command word. The port names are taken before the call and again after it, and any
 * name that appears only afterwards is reported as added. A failed call throws its Windows error
 * in words, followed by a hint chosen by the error code. For an unknown monitor, the hint lists
 * the monitors that do exist.
 */
#include "tools/machine/port_dialogs_command.h"

#include <set>
#include <stdexcept>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "tools/common/windows_error.h"

namespace korla::machine_tool {

namespace {

// The machine's monitors, quoted and separated by commas.
std::string MonitorNames() {
  // This is the two-call pattern: the first call, with no buffer, only learns the size, and its
  // failure is expected. If the second call fails, the list comes back empty. Two monitors A and B
  // give "\"A\", \"B\"".
  DWORD needed = 0, count = 0;
  EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (!EnumMonitorsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return {};
  std::string names;
  const auto* info = reinterpret_cast<const MONITOR_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names += (i ? ", \"" : "\"") + text::Utf16ToUtf8(info[i].pName) + "\"";
  return names;
}

// What a person is told besides the error: where the dialogs are.
std::string Hint(DWORD error) {
  switch (error) {
    case ERROR_UNKNOWN_PRINT_MONITOR:
      return " (the monitors of this machine: " + MonitorNames() +
             "; setup adds \"KORLA QX TCP/IP Port\" on a network road only)";
    case ERROR_NOT_SUPPORTED:
      return " (this machine has no port dialogs for it: only \"KORLA QX TCP/IP Port\" has them)";
    case ERROR_UNKNOWN_PORT:
      return " (korla-machine printers lists the ports)";
    default:
      return {};
  }
}

// The names of the machine's ports.
std::set<std::u16string> PortNames() {
  // When needed is 0 there are no ports to read, so the set is returned empty rather than making
  // the second call with an empty buffer.
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::set<std::u16string> names;
  if (needed == 0 || !EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
  const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace(ports[i].pName);
  return names;
}

}  // namespace

void RunPortDialog(const std::vector<std::string>& args, std::ostream& out) {
  // args[0] is always the command word from main's dispatch; a missing name or any extra word is a
  // usage error.
  if (args.size() != 2) throw std::invalid_argument(args[0] + " takes one name");
  std::u16string name = text::Utf8ToUtf16(args[1]);
  BOOL result = FALSE;
  // The names are taken before the call, so only ports the add wizard creates are printed.
  // Configure and delete add no new names, so they print nothing.
  const std::set<std::u16string> before = PortNames();
  if (args[0] == "add-port")
    result = AddPortW(nullptr, nullptr, name.data());
  else if (args[0] == "configure-port")
    result = ConfigurePortW(nullptr, nullptr, name.data());
  else if (args[0] == "delete-port")
    result = DeletePortW(nullptr, nullptr, name.data());
  else
    throw std::invalid_argument("no port command \"" + args[0] + "\": add-port, configure-port or delete-port");
  if (!result) {
    // The error is read before Hint runs, because Hint may call EnumMonitorsW, which can change
    // the last error.
    const DWORD error = GetLastError();
    throw std::runtime_error(args[0] + " " + args[1] + " failed: " + tools::WindowsErrorText(error) + Hint(error));
  }
  for (const auto& port : PortNames())
    if (!before.contains(port)) out << "added port " << text::Utf16ToUtf8(port) << "\n";
}

}  // namespace korla::machine_tool
