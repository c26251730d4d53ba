// korla-machine: makes a machine and shows what it holds.
//   korla-machine create [--user NAME] [--time-scale X]
//   korla-machine info
//   korla-machine install-printer NAME --host ADDRESS [--port N]
//   korla-machine printers
//   korla-machine windows [--controls] | controls HWND | picture HWND FILE.png
//   korla-machine wait CLASS TITLE [MS] | box HWND | act HWND VERB ARGS...
//   korla-machine printer-properties NAME
// The machine is the one KORLA_MACHINE names (else the default machine).
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "tools/machine/install_printer.h"
#include "tools/machine/printer_properties.h"
#include "tools/machine/show_printers.h"
#include "tools/machine/windows_command.h"

namespace machine = korla::machine;

namespace {

int Usage() {
  std::cerr << "usage: korla-machine create [--user NAME] [--time-scale X]\n"
               "       korla-machine info\n"
               "       korla-machine install-printer NAME --host ADDRESS [--port N]\n"
               "       korla-machine printers\n"
               "       korla-machine windows [--controls]\n"
               "       korla-machine controls HWND\n"
               "       korla-machine picture HWND FILE.png\n"
               "       korla-machine wait CLASS|- TITLE|- [MS]\n"
               "       korla-machine box HWND\n"
               "       korla-machine sysmenu HWND\n"
               "       korla-machine tray\n"
               "       korla-machine printer-properties NAME\n"
            << korla::machine_tool::kActUsage;
  return 2;
}

int Create(int argc, char** argv) {
  machine::Facts facts;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--user") && i + 1 < argc) facts.userName = korla::text::Utf8ToUtf16(argv[++i]);
    else if (!std::strcmp(argv[i], "--time-scale") && i + 1 < argc) facts.timeScale = std::stod(argv[++i]);
    else return Usage();
  }
  machine::Create(machine::Root(), facts);
  machine::Reload();
  std::cout << "machine created in " << machine::Root().string() << "\n";
  return 0;
}

int Info() {
  const auto f = machine::GetFacts();
  std::cout << "machine:   " << machine::Root().string() << "\n"
            << "windows:   " << f.majorVersion << "." << f.minorVersion << " build " << f.buildNumber
            << (f.is64Bit ? " (64-bit)" : " (32-bit)") << "\n"
            << "user:      " << korla::text::Utf16ToUtf8(f.userName) << (f.administrator ? " (administrator)" : "") << "\n"
            << "languages: system 0x" << std::hex << f.systemLanguage << ", user 0x" << f.userLanguage << ", ui 0x"
            << f.uiLanguage << std::dec << "\n"
            << "code pages: ANSI " << f.ansiCodePage << ", OEM " << f.oemCodePage << "\n"
            << "time scale: " << f.timeScale << "\n";
  return 0;
}

// Installs the driver built next to this program and a printer on a raw port.
int InstallPrinter(int argc, char** argv) {
  if (argc < 3) return Usage();
  korla::tools::PrinterToInstall request;
  request.printerName = korla::text::Utf8ToUtf16(argv[2]);
  request.buildBin = std::filesystem::canonical("/proc/self/exe").parent_path();
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--host") && i + 1 < argc) request.host = korla::text::Utf8ToUtf16(argv[++i]);
    else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) request.port = static_cast<DWORD>(std::stoul(argv[++i]));
    else return Usage();
  }
  if (request.host.empty()) return Usage();
  korla::tools::InstallPrinter(request);
  std::cout << "printer \"" << argv[2] << "\" installed on " << korla::text::Utf16ToUtf8(request.host) << ":"
            << request.port << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  try {
    if (!std::strcmp(argv[1], "create")) return Create(argc, argv);
    if (!std::strcmp(argv[1], "info")) return Info();
    if (!std::strcmp(argv[1], "install-printer")) return InstallPrinter(argc, argv);
    if (!std::strcmp(argv[1], "printers")) {
      korla::tools::ShowPrinters(std::cout);
      return 0;
    }
    using WindowCommand = int (*)(const std::vector<std::string>&, std::ostream&);
    const std::map<std::string, WindowCommand> windowCommands{
        {"windows", korla::machine_tool::ListWindows}, {"controls", korla::machine_tool::ShowControls},
        {"picture", korla::machine_tool::SavePicture}, {"wait", korla::machine_tool::WaitForWindow},
        {"box", korla::machine_tool::ShowMessageBox},  {"act", korla::machine_tool::Act},
        {"sysmenu", korla::machine_tool::ShowSystemMenu}, {"tray", korla::machine_tool::ShowTray},
        {"printer-properties", korla::machine_tool::ShowPrinterProperties}};
    if (auto command = windowCommands.find(argv[1]); command != windowCommands.end()) {
      int result = command->second(std::vector<std::string>(argv + 1, argv + argc), std::cout);
      if (result == 2) return Usage();
      if (result == 1) std::cerr << "korla-machine: " << argv[1] << " failed\n";
      return result;
    }
  } catch (const std::exception& e) {
    std::cerr << "korla-machine: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
