#include "platform/kernel/process_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/kernel/codepage.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/pipe.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_table.h"
#include "platform/kernel/text.h"

extern char** environ;

namespace korla::kernel {
namespace {

namespace fs = std::filesystem;

// What a parent passes to a child of ours in its environment.
constexpr const char* kCommandLineVar = "KORLA_COMMAND_LINE";
constexpr const char* kProgramVar = "KORLA_PROGRAM";  // the program's Windows path
constexpr const char* kInheritVar = "KORLA_INHERIT";  // the inherited handles and their descriptors
constexpr const char* kShowWindowVar = "KORLA_SHOW_WINDOW";
constexpr const char* kCurrentDirectoryVar = "KORLA_CURRENT_DIRECTORY";  // read by the machine

std::u16string FromEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? text::Utf8ToUtf16(value) : std::u16string();
}

// The command line of a process started by another program: its arguments quoted.
std::u16string CommandLineFromHost() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::u16string line;
  std::string arg;
  while (std::getline(in, arg, '\0')) {
    if (!line.empty()) line += u' ';
    line += QuoteArgument(text::Utf8ToUtf16(arg));
  }
  return line;
}

struct Startup {
  std::u16string commandLine;
  std::u16string program;  // empty: not started as a program of the machine
  std::optional<WORD> showWindow;

  Startup() {
    commandLine = std::getenv(kCommandLineVar) ? FromEnv(kCommandLineVar) : CommandLineFromHost();
    program = FromEnv(kProgramVar);
    if (const char* show = std::getenv(kShowWindowVar)) showWindow = static_cast<WORD>(std::strtoul(show, nullptr, 10));
  }
};

Startup& startup() {
  static auto* s = new Startup;
  return *s;
}

// The object for a descriptor the parent passed on: a pipe end or a file.
std::shared_ptr<KernelObject> AdoptInheritedFd(int fd) {
  if (auto pipe = AdoptPipeEnd(fd)) return pipe;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::error_code ec;
  const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
  return std::make_shared<File>(fd, path, access != O_WRONLY, access != O_RDONLY, false);
}

// Enters the handles the parent passed on, under their values.
void AdoptInheritedHandles(const char* list) {
  std::map<int, std::shared_ptr<KernelObject>> byFd;  // one object per descriptor
  std::string entries(list);
  std::size_t pos = 0;
  while (pos < entries.size()) {
    std::size_t end = entries.find(',', pos);
    if (end == std::string::npos) end = entries.size();
    const std::string entry = entries.substr(pos, end - pos);
    pos = end + 1;
    const auto eq = entry.find('=');
    if (eq == std::string::npos) continue;
    const auto value = std::strtoull(entry.c_str(), nullptr, 16);
    const int fd = std::atoi(entry.c_str() + eq + 1);
    if (fd <= STDERR_FILENO) continue;
    auto& object = byFd[fd];
    if (!object) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // passed on again only as a handle of this process
      object = AdoptInheritedFd(fd);
    }
    if (object) InsertHandleAt(reinterpret_cast<HANDLE>(value), object, true);
  }
}

// Runs when the library is loaded: takes over what the parent passed on.
struct LoadTime {
  LoadTime() {
    startup();
    if (const char* list = std::getenv(kInheritVar)) AdoptInheritedHandles(list);
    if (std::getenv("KORLA_MACHINE")) process_table::Write(static_cast<DWORD>(::getpid()), ProgramPath(), startup().commandLine);
    for (const char* name : {kCommandLineVar, kProgramVar, kInheritVar, kShowWindowVar}) ::unsetenv(name);
  }
} g_loadTime;


DWORD ErrorOfExec(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    default:
      return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// "<handle>=<fd>,...", the handle in hexadecimal.
std::string InheritList(const std::vector<std::pair<HANDLE, int>>& inherited) {
  std::string list;
  for (const auto& [handle, fd] : inherited) {
    char entry[48];
    const auto value = static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(handle));
    std::snprintf(entry, sizeof entry, "%s%llx=%d", list.empty() ? "" : ",", value, fd);
    list += entry;
  }
  return list;
}

}  // namespace

pid_t Spawn(const Launch& launch) {
  std::vector<std::string> args = {launch.host.string()};
  const auto split = SplitCommandLine(launch.commandLine);
  for (std::size_t i = 1; i < split.size(); ++i) args.push_back(text::Utf16ToUtf8(split[i]));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (name != kCommandLineVar && name != kProgramVar && name != kInheritVar && name != kShowWindowVar &&
        name != kCurrentDirectoryVar && name != "KORLA_MACHINE")
      env.push_back(entry);
  }
  env.push_back("KORLA_MACHINE=" + machine::Root().string());
  env.push_back(std::string(kCommandLineVar) + "=" + text::Utf16ToUtf8(launch.commandLine));
  env.push_back(std::string(kProgramVar) + "=" + text::Utf16ToUtf8(launch.program));
  env.push_back(std::string(kCurrentDirectoryVar) + "=" + text::Utf16ToUtf8(launch.currentDirectory));
  if (!launch.inherited.empty()) env.push_back(std::string(kInheritVar) + "=" + InheritList(launch.inherited));
  if (launch.showWindow) env.push_back(std::string(kShowWindowVar) + "=" + std::to_string(*launch.showWindow));
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The program and the folder it starts in are found beneath the machine's
  // drives before the fork; the child runs and enters what was found.
  const int program = machine::OpenInDrives(launch.host, O_RDONLY);
  const int folder = machine::OpenInDrives(launch.hostCurrentDirectory, O_PATH | O_DIRECTORY);
  int report[2] = {-1, -1};  // the child writes errno here when exec fails
  if (program < 0 || folder < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    SetLastError(program < 0 || folder < 0 ? ErrorOfExec(errno) : ERROR_TOO_MANY_OPEN_FILES);
    if (program >= 0) ::close(program);
    if (folder >= 0) ::close(folder);
    return 0;
  }
  const int none = launch.standard ? ::open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [handle, fd] : launch.inherited) ::fcntl(fd, F_SETFD, 0);
    if (launch.standard)
      for (int i = 0; i < 3; ++i) ::dup2((*launch.standard)[i] >= 0 ? (*launch.standard)[i] : none, i);
    if (::fchdir(folder) == 0) {
      ::execveat(program, "", argv.data(), envp.data(), AT_EMPTY_PATH);
      // A script's interpreter reads it through the descriptor, which must stay open.
      if (errno == ENOENT && ::fcntl(program, F_SETFD, 0) == 0) ::execveat(program, "", argv.data(), envp.data(), AT_EMPTY_PATH);
    }
    const int error = errno;
    [[maybe_unused]] auto n = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  ::close(program);
  ::close(folder);
  if (none >= 0) ::close(none);
  if (pid < 0) {
    ::close(report[0]);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  int error = 0;
  ssize_t n;
  do n = ::read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == sizeof error) {
    ::waitpid(pid, nullptr, 0);
    SetLastError(ErrorOfExec(error));
    return 0;
  }
  return pid;
}


std::u16string ProgramPath() {
  if (!startup().program.empty()) return startup().program;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (auto inside = machine::WindowsPathOf(self)) return *inside;
  return std::u16string(machine::kSystemDir) + u"\\" + text::Utf8ToUtf16(self.filename().string());
}

}  // namespace korla::kernel

using namespace korla;
using namespace korla::kernel;

WINAPI_EXPORT LPWSTR WINAPI GetCommandLineW() { return startup().commandLine.data(); }
WINAPI_EXPORT LPSTR WINAPI GetCommandLineA() {
  static auto* ansi = new std::string(text::ToAnsi(startup().commandLine));
  return ansi->data();
}

WINAPI_EXPORT void WINAPI GetStartupInfoW(LPSTARTUPINFOW startupInfo) {
  *startupInfo = STARTUPINFOW{};
  startupInfo->cb = sizeof(STARTUPINFOW);
  if (startup().showWindow) {
    startupInfo->dwFlags = STARTF_USESHOWWINDOW;
    startupInfo->wShowWindow = *startup().showWindow;
  }
}

