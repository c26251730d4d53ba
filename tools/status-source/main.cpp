// korla-status-source: the status source of the machine. Starts the status
// monitor with the read end of a pipe and writes status messages into it,
// one per script line, from a file or from standard input.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "tools/common/machine_check.h"
#include "tools/common/windows_error.h"
#include "tools/status-source/status_codes.h"
#include "tools/status-source/status_script.h"
#include "tools/status-source/status_source.h"


namespace {

constexpr char kUsage[] =
    "usage: korla-status-source [--program PATH] [SCRIPT]\n"
    "Starts the status monitor with a status pipe and writes the SCRIPT's lines (else standard input) into it:\n"
    "  printer NAME   port NAME   toner N   code N   pause   resume   quit\n"
    "  raw HEX        any bytes, such as a header with a payload (00000000 02000000 03000000 04000000 559c0000)\n"
    "  close          closes the pipe          wait MS   waits on the machine's clock, at most 600000 ms\n"
    "  --program PATH  the monitor, a Windows path of the machine (default: the Wardlet.exe that setup.exe\n"
    "                  installed in C:\\Program Files\\KORLA\\KVT30, with its pop-up, language and picture modules)\n"
    "The monitor runs on after this program: its own output goes to C:\\Windows\\Temp\\status-monitor.log. A source\n"
    "started while a monitor runs starts a monitor of its own for its pipe, which runs beside the first.\n";

// Where setup.exe installs the monitor.
constexpr char16_t kInstalledMonitor[] = u"C:\\Program Files\\KORLA\\KVT30\\Wardlet.exe";
// Where the monitor writes what it prints. It outlives this program, and
// would keep the output of a pipeline it was started in open to its end.
constexpr char16_t kMonitorOutput[] = u"C:\\Windows\\Temp\\status-monitor.log";

// The monitor's output file, appended to, an inheritable handle; nullptr when it cannot be opened.
HANDLE OpenMonitorOutput() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file = CreateFileW(kMonitorOutput, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string program;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage << korla::status_source::StatusCodesHelp();
      return 0;
    }
    if (arg == "--program" && i + 1 < argc) {
      program = korla::text::Utf8ToUtf16(argv[++i]);
    } else if (script.empty() && !arg.starts_with("--")) {
      script = arg;
    } else {
      std::cerr << "korla-status-source: unexpected argument '" << arg << "'\n" << kUsage;
      return 2;
    }
  }
  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    if (!file) {
      std::cerr << "korla-status-source: cannot read the script '" << script << "'\n";
      return 2;
    }
  }
  if (!korla::tools::MachineIsThere("korla-status-source", std::cerr)) return 1;
  if (program.empty()) program = kInstalledMonitor;
  const HANDLE output = OpenMonitorOutput();
  if (!output) {
    std::cerr << "korla-status-source: cannot open the monitor's output file " << korla::text::Utf16ToUtf8(kMonitorOutput) << ": "
              << korla::tools::WindowsErrorText(GetLastError()) << "\n";
    return 1;
  }
  auto source = korla::status_source::StatusSource::Start(program, output);
  CloseHandle(output);
  if (!source) {
    std::cerr << "korla-status-source: cannot start " << korla::text::Utf16ToUtf8(program)
              << " (is the printer package installed? korla-setup-install puts it there)\n";
    return 1;
  }
  std::cout << "started " << korla::text::Utf16ToUtf8(program) << " as process " << source->processId() << std::endl;
  std::istream& in = script.empty() ? std::cin : file;
  int lineNumber = 1;
  std::string line, error;
  for (; korla::status_source::NextScriptLine(in, line, error); ++lineNumber)
    if (!korla::status_source::RunScriptLine(*source, line, error)) break;
  if (error.empty()) return 0;
  std::cerr << "korla-status-source: line " << lineNumber << ": " << error << "\n";
  return 1;
}
