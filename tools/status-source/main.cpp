// korla-status-source: the status source of the machine. Starts the status
// monitor with the read end of a pipe and writes status messages into it,
// one per script line, from a file or from standard input.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "tools/status-source/status_codes.h"
#include "tools/status-source/status_source.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] =
    "usage: korla-status-source [--program PATH] [SCRIPT]\n"
    "Starts the status monitor with a status pipe and writes the SCRIPT's lines (else standard input) into it:\n"
    "  printer NAME   port NAME   toner N   code N   pause   resume   quit\n"
    "  raw HEX        any bytes, such as a header with a payload (00000000 02000000 03000000 04000000 559c0000)\n"
    "  close          closes the pipe          wait MS   waits on the machine's clock\n"
    "  --program PATH  the monitor, a Windows path of the machine (default: the Wardlet.exe built beside this\n"
    "                  tool, put with its pop-up, language and picture modules into C:\\Program Files\\KORLA\\KVT30)\n";

constexpr char16_t kInstallFolder[] = u"C:\\Program Files\\KORLA\\KVT30\\";

// Puts the monitor built beside this tool into the machine; its Windows path.
std::u16string InstallMonitor() {
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (const char* file : {"Wardview.exe", "Wardletenus.dll", "Wardletzhcn.dll", "Wardletgifrc.dll"})
    korla::kernel::InstallProgram(folder / file, kInstallFolder + korla::text::Utf8ToUtf16(file));
  const std::u16string program = kInstallFolder + std::u16string(u"Wardlet.exe");
  korla::kernel::InstallProgram(folder / "Wardlet.exe", program);
  return program;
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
  if (program.empty()) program = InstallMonitor();
  auto source = korla::status_source::StatusSource::Start(program);
  if (!source) {
    std::cerr << "korla-status-source: cannot start " << korla::text::Utf16ToUtf8(program) << "\n";
    return 1;
  }
  std::cout << "started " << korla::text::Utf16ToUtf8(program) << " as process " << source->processId() << std::endl;
  std::istream& in = script.empty() ? std::cin : file;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    std::string error;
    if (!korla::status_source::RunScriptLine(*source, line, error)) {
      std::cerr << "korla-status-source: line " << lineNumber << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}
