// korla-machine: makes a machine and shows what it holds (see Usage).
// The machine is the one KORLA_MACHINE names (else the default machine).
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/shell/command_processor_install.h"
#include "platform/spooler/rundll32_install.h"
#include "platform/spooler/winspool.h"
#include "tools/machine/install_printer.h"
#include "tools/machine/jobs_command.h"
#include "tools/machine/port_dialogs_command.h"
#include "tools/machine/show_link.h"
#include "tools/machine/start_command.h"
#include "tools/machine/printer_properties.h"
#include "tools/machine/show_printers.h"
#include "tools/machine/taskbar_command.h"
#include "tools/machine/windows_command.h"
#include "tools/common/machine_check.h"
#include "tools/common/windows_error.h"

namespace machine = korla::machine;

namespace {

using Args = std::vector<std::string>;

// Printed by --help ahead of the usage texts of the act command, the port dialogs and the machine
// help, which come from their own headers, so the commands those texts cover are not listed here.
constexpr const char* kUsage =
    "usage: korla-machine create [--user NAME] [--time-scale X]   makes the machine\n"
    "       korla-machine info                                    its facts\n"
    "       korla-machine install-printer NAME --host ADDRESS [--port N]\n"
    "                                  the driver and a printer on a raw TCP/IP port (N: 1-65535, else 9100);\n"
    "                                  the first printer becomes the default\n"
    "       korla-machine printers                                printers, their ports and jobs\n"
    "       korla-machine link PATH.lnk                           a shell link: target, arguments, folder\n"
    "       korla-machine open-link PATH.lnk                      opens a shell link's target, as a click on the shortcut does\n"
    "                                  (PATH: the machine's, C:\\..., or the host path of the file in its drives)\n"
    "       korla-machine uninstall ENTRY                         runs the UninstallString of an entry of the installed\n"
    "                                  programs (HKLM\\...\\CurrentVersion\\Uninstall\\ENTRY), as the control panel does\n"
    "       korla-machine default-printer NAME                    makes NAME the default printer\n"
    "       korla-machine jobs [PRINTER] | jobs restart ID | jobs cancel ID\n"
    "                                  waiting jobs; a job that missed its printer is tried again every\n"
    "                                  minute of machine time, restart sends it now, cancel removes it\n"
    "       korla-machine windows [--controls]                    the windows of every program: the shown ones first,\n"
    "                                  then the hidden ones, marked hidden\n"
    "       korla-machine controls HWND\n"
    "       korla-machine picture HWND|tray FILE.png              a picture of a shown window, or of the notification area\n"
    "                                  with its icons (FILE is the caller's path)\n"
    "       korla-machine wait CLASS|- TITLE|- [MS]     waits up to MS ms of machine time (default 10000)\n"
    "       korla-machine box HWND\n"
    "       korla-machine sysmenu HWND                            a window's window menu: ids, texts, states\n"
    "       korla-machine tray                                    the icons of the tray: window, id, tip\n"
    "       korla-machine taskbar restart | taskbar EDGE THICKNESS  the taskbar starts over (programs put their\n"
    "                                  icons back) or moves to bottom, top, left or right (the work area changes)\n"
    "       korla-machine printer-properties NAME                 the printer's properties, as the printers folder shows them\n"
    "       korla-machine printing-preferences NAME               the printer's Printing Preferences: OK makes them the\n"
    "                                  settings your documents start from (korla-print's too)\n"
    "       korla-machine printing-defaults NAME                  the printer's Printing Defaults for every user without\n"
    "                                  preferences of their own (needs the right to administer the printer)\n";

// Every usage error goes through this; main catches std::invalid_argument apart from other
// failures, prints the reason with a pointer to --help and exits 2. [[noreturn]] also lets it
// stand as the other branch of the ternary in the info command.
[[noreturn]] void Bad(const std::string& reason) { throw std::invalid_argument(reason); }

// from_chars must consume the whole word, so "1x" or " 1" fails. The !(value > 0) form also
// rejects NaN, because every comparison with NaN is false. The accepted range is above 0 up to
// 1000: "0.01" gives 0.01, while "0", "-1" and "1001" are rejected.
double TimeScale(const std::string& word) {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !(value > 0) || value > 1000)
    Bad("\"" + word + "\" is not a time scale: give a number above 0 such as 1 or 0.01");
  return value;
}

// args[0] is the command word itself, so options start at 1. A flag given as the last word (say
// "create --user") fails the i + 1 < size test and falls through to Bad. A repeated flag keeps its
// last value, and unset facts keep the defaults of machine::Facts.
void Create(const Args& args) {
  machine::Facts facts;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) facts.userName = korla::text::Utf8ToUtf16(args[++i]);
    else if (args[i] == "--time-scale" && i + 1 < args.size()) facts.timeScale = TimeScale(args[++i]);
    else Bad("create takes --user NAME and --time-scale X, not \"" + args[i] + "\"");
  }
  // The machine is written under Root with these facts and reloaded before the installs below put
  // the spooler's programs and cmd.exe into it; that order of steps is kept.
  machine::Create(machine::Root(), facts);
  machine::Reload();
  // The spooler's programs (printer removal and the retries of jobs that missed their printer) and cmd.exe for batch files.
  if (!korla::spooler::InstallRundll32() || !korla::spooler::InstallSpoolerService() || !korla::shell::InstallCommandProcessor())
    throw std::runtime_error("the system's programs could not be put into the machine");
  std::cout << "machine created in " << machine::Root().string() << "\n";
}

// std::dec after the ui language matters: std::hex stays set on std::cout, so without it the code
// pages and the time scale would print in hex too.
void Info() {
  const auto f = machine::GetFacts();
  std::cout << "machine:   " << machine::Root().string() << "\n"
            << "windows:   " << f.majorVersion << "." << f.minorVersion << " build " << f.buildNumber
            << (f.is64Bit ? " (64-bit)" : " (32-bit)") << "\n"
            << "user:      " << korla::text::Utf16ToUtf8(f.userName) << (f.administrator ? " (administrator)" : "") << "\n"
            << "languages: system 0x" << std::hex << f.systemLanguage << ", user 0x" << f.userLanguage << ", ui 0x"
            << f.uiLanguage << std::dec << "\n"
            << "code pages: ANSI " << f.ansiCodePage << ", OEM " << f.oemCodePage << "\n"
            << "time scale: " << f.timeScale << "\n";
}

// The value is parsed as unsigned, so a leading '-' makes from_chars fail. "9100" gives 9100; "0",
// "65536" and "91a" are rejected.
DWORD PortNumber(const std::string& word) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < 1 || value > 65535)
    Bad("\"" + word + "\" is not a TCP port: give a number from 1 to 65535 (printers listen on 9100)");
  return value;
}

// Installs the driver built next to this program and a printer on a raw port.
void InstallPrinter(const Args& args) {
  // The name must come first; a first word starting with "--" is taken as a missing name rather
  // than as a printer called that.
  if (args.size() < 2 || args[1].starts_with("--")) Bad("install-printer takes the printer's name first");
  korla::tools::PrinterToInstall request;
  request.printerName = korla::text::Utf8ToUtf16(args[1]);
  // buildBin is the folder holding the running executable, found through the Linux /proc/self/exe
  // link; canonical resolves it to a real path.
  request.buildBin = std::filesystem::canonical("/proc/self/exe").parent_path();
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--host" && i + 1 < args.size()) request.host = korla::text::Utf8ToUtf16(args[++i]);
    else if (args[i] == "--port" && i + 1 < args.size()) request.port = PortNumber(args[++i]);
    else Bad("install-printer takes --host ADDRESS and --port N, not \"" + args[i] + "\"");
  }
  // --host is required. Without --port, request.port keeps its default from PrinterToInstall.
  if (request.host.empty()) Bad("install-printer needs --host: the printer's address, such as 127.0.0.1");
  const auto installed = korla::tools::InstallPrinter(request);
  // request.port is the TCP port number, while installed.port is the name of the spooler port that
  // InstallPrinter reports.
  std::cout << "printer \"" << args[1] << "\" installed on " << korla::text::Utf16ToUtf8(request.host) << ":" << request.port
            << " (port " << korla::text::Utf16ToUtf8(installed.port) << ")"
            << (installed.isDefault ? ", the default printer" : "") << "\n";
}

// Exactly one name is taken. ERROR_INVALID_PRINTER_NAME gets a hint to list the printers; any
// other error is turned into words by WindowsErrorText.
void SetDefaultPrinter(const Args& args) {
  if (args.size() != 2) Bad("default-printer takes one printer's name");
  const std::u16string name = korla::text::Utf8ToUtf16(args[1]);
  if (!SetDefaultPrinterW(name.c_str())) {
    // The error is read straight after the failed call, before any other call can change it.
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME)
      throw std::runtime_error("no printer \"" + args[1] + "\": korla-machine printers lists the printers there are");
    throw std::runtime_error("\"" + args[1] + "\" cannot be the default printer: " + korla::tools::WindowsErrorText(error));
  }
  std::cout << "\"" << args[1] << "\" is the default printer\n";
}

// A link file named as the machine names it or by its host path inside the machine's drives.
std::u16string LinkFileArgument(const std::string& given) {
  // LinkFilePath gives nullopt when the host path cannot be made absolute or does not map into the
  // machine's drives; both cases get this one message.
  const auto path = korla::tools::LinkFilePath(given);
  if (!path)
    throw std::runtime_error(given + " lies outside the machine's drives (" + (machine::Root() / "drives").string() +
                             "): give a link file of the machine, as C:\\... or by its host path inside the drives");
  return *path;
}

void ShowLinkFile(const Args& args) {
  if (args.size() != 2) Bad("link takes the path of a link file of the machine, such as C:\\Users\\Public\\Desktop\\KORLA.lnk");
  // ShowLink returns 1 when the file cannot be read as a link. That becomes a runtime_error, so
  // main exits with 1, not the usage code 2.
  if (korla::tools::ShowLink(LinkFileArgument(args[1]), std::cout) != 0)
    throw std::runtime_error(args[1] + " is not a link file of the machine");
}

void OpenLinkFile(const Args& args) {
  if (args.size() != 2) Bad("open-link takes the path of a link file of the machine, such as C:\\Users\\Public\\Desktop\\KORLA.lnk");
  korla::tools::OpenLink(LinkFileArgument(args[1]), std::cout);
}

void Uninstall(const Args& args) {
  if (args.size() != 2) Bad("uninstall takes the name of one entry of the installed programs, such as \"KORLA QX-T7730N Series\"");
  korla::tools::RunUninstallEntry(korla::text::Utf8ToUtf16(args[1]), std::cout);
}

void ShowPrinters(const Args& args) {
  if (args.size() != 1) Bad("printers takes nothing");
  korla::tools::ShowPrinters(std::cout);
}

// The whole argument list, "jobs" included, goes to JobsCommand, which parses restart, cancel and
// the optional printer itself.
void Jobs(const Args& args) { korla::tools::JobsCommand(args, std::cout); }

// Adapts a tool command that takes an output stream to the Command signature by passing std::cout.
// The lambdas in main that call it capture nothing, which is what lets them convert to plain
// function pointers.
void Window(void (*command)(const Args&, std::ostream&), const Args& args) { command(args, std::cout); }

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program path, is dropped, so args[0] is the command word.
  const Args args(argv + 1, argv + argc);
  // Help is checked before any dispatch and before the machine check, so it works even when no
  // machine exists yet.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    std::cout << kUsage << korla::machine_tool::kActUsage << korla::machine_tool::kPortDialogsUsage << korla::tools::kMachineHelp;
    return 0;
  }
  using Command = void (*)(const Args&);
  namespace tool = korla::machine_tool;
  // add-port, configure-port and delete-port all map to RunPortDialog, which tells them apart by
  // args[0]. A word missing from this map ends in "no command".
  const std::map<std::string, Command> commands{
      {"create", Create},
      {"info", [](const Args& a) { a.size() == 1 ? Info() : Bad("info takes nothing"); }},
      {"install-printer", InstallPrinter},
      {"link", ShowLinkFile},
      {"open-link", OpenLinkFile},
      {"uninstall", Uninstall},
      {"printers", ShowPrinters},
      {"default-printer", SetDefaultPrinter},
      {"jobs", Jobs},
      {"windows", [](const Args& a) { Window(tool::ListWindows, a); }},
      {"controls", [](const Args& a) { Window(tool::ShowControls, a); }},
      {"picture", [](const Args& a) { Window(tool::SavePicture, a); }},
      {"wait", [](const Args& a) { Window(tool::WaitForWindow, a); }},
      {"box", [](const Args& a) { Window(tool::ShowMessageBox, a); }},
      {"sysmenu", [](const Args& a) { Window(tool::ShowSystemMenu, a); }},
      {"tray", [](const Args& a) { Window(tool::ShowTray, a); }},
      {"taskbar", [](const Args& a) { Window(tool::TaskbarCommand, a); }},
      {"printer-properties", [](const Args& a) { Window(tool::ShowPrinterProperties, a); }},
      {"printing-preferences", [](const Args& a) { Window(tool::ShowPrintingPreferences, a); }},
      {"printing-defaults", [](const Args& a) { Window(tool::ShowPrintingDefaults, a); }},
      {"act", [](const Args& a) { Window(tool::Act, a); }},
      {"add-port", [](const Args& a) { Window(tool::RunPortDialog, a); }},
      {"configure-port", [](const Args& a) { Window(tool::RunPortDialog, a); }},
      {"delete-port", [](const Args& a) { Window(tool::RunPortDialog, a); }}};
  // Computed before the try so that empty args never index args[0]; Bad then reports the empty
  // case.
  const auto command = args.empty() ? commands.end() : commands.find(args[0]);
  try {
    if (args.empty()) Bad("no command given");
    if (command == commands.end()) Bad("no command \"" + args[0] + "\"");
    // The machine of every command but create must be there.
    if (command->first != "create" && !korla::tools::MachineIsThere("korla-machine", std::cerr)) return 1;
    // Any std::invalid_argument a command throws, including ones from the tool functions, lands in
    // the usage handler below.
    command->second(args);
    return 0;
  } catch (const std::invalid_argument& e) {
    // What was wrong, and where the usage is: the whole usage would bury the reason.
    std::cerr << "korla-machine: " << e.what() << "\n(korla-machine --help tells the usage)\n";
    // Exit code 2 marks wrong words; 1 marks a command that failed or a missing machine.
    return 2;
  } catch (const std::exception& e) {
    // This handler must stay after the invalid_argument one: invalid_argument derives from
    // std::exception, so putting this handler first would catch usage errors too and they would
    // exit 1.
    std::cerr << "korla-machine: " << e.what() << "\n";
    return 1;
  }
}
