#include "platform/kernel/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/pipe.h"
#include "platform/kernel/process_table.h"
#include "platform/kernel/text.h"
#include "platform/kernel/wait.h"

extern char** environ;

namespace korla::kernel {
namespace {

namespace fs = std::filesystem;

// What a parent passes to a child of ours.
constexpr const char* kCommandLineVar = "KORLA_COMMAND_LINE";
constexpr const char* kProgramVar = "KORLA_PROGRAM";
constexpr const char* kInheritVar = "KORLA_INHERIT";  // "<handle>=<fd>,..." in hexadecimal and decimal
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

// Children whose handles were all closed before they ended; reaped later so
// that they do not stay behind as zombies.
std::vector<pid_t>& Orphans() {
  static auto* orphans = new std::vector<pid_t>;
  return *orphans;
}

// Under WaitLock().
void ReapOrphans() {
  auto& orphans = Orphans();
  std::erase_if(orphans, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// What this process knows of another process; shared by all handles to it.
struct ProcessState {
  ~ProcessState() {
    if (child && !ended) {
      std::lock_guard lock(WaitLock());
      Orphans().push_back(static_cast<pid_t>(pid));
      ReapOrphans();
    }
  }

  DWORD pid = 0;
  bool child = false;
  std::uint64_t startTime = 0;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  std::optional<DWORD> terminatedWith;

  // Under WaitLock().
  bool Ended() {
    if (ended || pid == static_cast<DWORD>(::getpid())) return ended;
    int status = 0;
    if (child) {
      const pid_t r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
      if (r == 0) return false;
      if (r < 0) status = 0;  // reaped elsewhere
    } else if (process_table::IsRunning(pid, startTime)) {
      return false;
    }
    ended = true;
    auto record = process_table::Read(pid);
    if (record && record->startTime == startTime && record->exitCode) exitCode = *record->exitCode;
    else if (terminatedWith) exitCode = *terminatedWith;
    else if (child && WIFEXITED(status)) exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else exitCode = child ? 1 : 0;
    return true;
  }
};

class Process : public Waitable {
 public:
  explicit Process(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}
  Grant TryTake(DWORD) override { return state_->Ended() ? Grant::kYes : Grant::kNo; }
  bool ChangesElsewhere() const override { return true; }
  const std::shared_ptr<ProcessState>& state() const { return state_; }

 private:
  std::shared_ptr<ProcessState> state_;
};

// One state per process id, so that every handle sees the same end.
std::shared_ptr<ProcessState> StateOf(DWORD pid, bool child, std::uint64_t startTime) {
  static auto* states = new std::map<DWORD, std::weak_ptr<ProcessState>>;
  std::shared_ptr<ProcessState> known;  // an old state ends after the lock: its end takes the lock
  std::lock_guard lock(WaitLock());
  auto& slot = (*states)[pid];
  known = slot.lock();
  if (known && known->startTime == startTime) return known;
  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  state->child = child;
  state->startTime = startTime;
  slot = state;
  return state;
}

std::shared_ptr<ProcessState> SelfState() {
  const DWORD pid = static_cast<DWORD>(::getpid());
  return StateOf(pid, false, process_table::StartTime(pid).value_or(0));
}

std::shared_ptr<ProcessState> LookupProcess(HANDLE handle) {
  if (handle == GetCurrentProcess()) return SelfState();
  auto process = Lookup<Process>(handle);
  return process ? process->state() : nullptr;
}

std::u16string FolderOf(std::u16string_view path) {
  const auto slash = path.rfind(u'\\');
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash));
}

std::u16string BaseNameOf(std::u16string_view path) {
  const auto slash = path.rfind(u'\\');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The program a command line or application name names, as a full Windows
// path. A bare name is looked for in the program's folder, the current
// folder, System32 and the Windows folder, with ".exe" added when it has no
// extension.
std::optional<std::u16string> ResolveProgram(std::u16string name, bool search, DWORD* error) {
  if (name.empty()) {
    *error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  if (!search || name.find_first_of(u"\\/:") != std::u16string::npos) return machine::FullWindowsPath(name, error);
  if (BaseNameOf(name).find(u'.') == std::u16string::npos) name += u".exe";
  for (const std::u16string& folder : {FolderOf(ProgramPath()), machine::CurrentDirectory(), std::u16string(machine::kSystemDir),
                                       std::u16string(machine::kWindowsDir)}) {
    auto full = machine::FullWindowsPath(folder + u"\\" + name);
    auto host = full ? machine::MapPath(*full) : std::nullopt;
    std::error_code ec;
    if (host && fs::is_regular_file(*host, ec)) return full;
  }
  *error = ERROR_FILE_NOT_FOUND;
  return std::nullopt;
}

// The host file of a program, when it is one the host can run.
std::optional<fs::path> HostProgram(std::u16string_view windowsPath, DWORD* error) {
  auto host = machine::MapPath(windowsPath, error);
  if (!host) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*host, ec)) {
    *error = fs::is_directory(host->parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  char magic[4] = {};
  std::ifstream(*host, std::ios::binary).read(magic, sizeof magic);
  const bool elf = magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
  const bool script = magic[0] == '#' && magic[1] == '!';
  if (!elf && !script) {
    *error = ERROR_BAD_EXE_FORMAT;
    return std::nullopt;
  }
  if (::access(host->c_str(), X_OK) != 0) {
    *error = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  return host;
}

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

std::string Hex(ULONG_PTR value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

struct Launch {
  fs::path host;
  std::u16string program;
  std::u16string commandLine;
  std::u16string currentDirectory;
  fs::path hostCurrentDirectory;
  std::vector<int> inheritedFds;
  std::string inheritList;
  std::optional<WORD> showWindow;
};

// Starts the child with fork and exec; its pid, or 0 with the last error set.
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
  if (!launch.inheritList.empty()) env.push_back(std::string(kInheritVar) + "=" + launch.inheritList);
  if (launch.showWindow) env.push_back(std::string(kShowWindowVar) + "=" + std::to_string(*launch.showWindow));
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int report[2];  // the child writes errno here when exec fails
  if (::pipe2(report, O_CLOEXEC) != 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return 0;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int fd : launch.inheritedFds) ::fcntl(fd, F_SETFD, 0);
    if (::chdir(launch.hostCurrentDirectory.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] auto n = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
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

}  // namespace

std::shared_ptr<KernelObject> LookupObject(HANDLE handle) {
  if (handle == GetCurrentProcess()) return std::make_shared<Process>(SelfState());
  if (handle == GetCurrentThread()) return threads::CurrentThreadObject();
  return LookupHandle(handle);
}

bool IsCurrentProcess(HANDLE process) {
  auto state = LookupProcess(process);
  return state && state->pid == static_cast<DWORD>(::getpid());
}

bool InstallProgram(const fs::path& hostBuildOutput, std::u16string_view windowsPath) {
  auto target = machine::MapPath(windowsPath);
  if (!target) return false;
  std::error_code ec;
  fs::create_directories(target->parent_path(), ec);
  fs::remove(*target, ec);
  fs::create_symlink(fs::absolute(hostBuildOutput), *target, ec);
  return !ec;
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

WINAPI_EXPORT BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                                         BOOL inheritHandles, DWORD, LPVOID environment, LPCWSTR currentDirectory,
                                         LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) {
  if ((!applicationName && !commandLine) || !startupInfo || !processInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (environment) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // children always get this process's environment
    return FALSE;
  }
  Launch launch;
  launch.commandLine = std::u16string(text::View(commandLine ? commandLine : applicationName));
  DWORD error = ERROR_FILE_NOT_FOUND;
  const auto split = SplitCommandLine(launch.commandLine);
  auto program = applicationName ? ResolveProgram(std::u16string(text::View(applicationName)), false, &error)
                                 : ResolveProgram(split.empty() ? std::u16string() : split[0], true, &error);
  auto host = program ? HostProgram(*program, &error) : std::nullopt;
  if (!host) {
    SetLastError(error);
    return FALSE;
  }
  launch.host = *host;
  launch.program = *program;

  auto folder = currentDirectory ? machine::FullWindowsPath(text::View(currentDirectory), &error) : machine::CurrentDirectory();
  auto hostFolder = folder ? machine::MapPath(*folder, &error) : std::nullopt;
  std::error_code ec;
  if (!hostFolder || !fs::is_directory(*hostFolder, ec)) {
    SetLastError(hostFolder ? ERROR_DIRECTORY : error);
    return FALSE;
  }
  launch.currentDirectory = *folder;
  launch.hostCurrentDirectory = *hostFolder;

  std::vector<std::shared_ptr<KernelObject>> passed;  // kept alive until the child has them
  if (inheritHandles) {
    for (auto& [handle, object] : InheritableHandles()) {
      const int fd = object->InheritableFd();
      if (fd < 0) continue;
      if (!launch.inheritList.empty()) launch.inheritList += ',';
      launch.inheritList += Hex(reinterpret_cast<ULONG_PTR>(handle)) + "=" + std::to_string(fd);
      launch.inheritedFds.push_back(fd);
      passed.push_back(object);
    }
  }
  if (startupInfo->dwFlags & STARTF_USESHOWWINDOW) launch.showWindow = startupInfo->wShowWindow;

  {
    std::lock_guard lock(WaitLock());
    ReapOrphans();
  }
  const pid_t pid = Spawn(launch);
  if (pid == 0) return FALSE;
  const DWORD id = static_cast<DWORD>(pid);
  auto state = StateOf(id, true, process_table::StartTime(id).value_or(0));
  process_table::Write(id, launch.program, launch.commandLine);
  processInformation->hProcess = InsertHandle(std::make_shared<Process>(state));
  processInformation->hThread = InsertHandle(std::make_shared<Process>(state));  // waits like the process
  processInformation->dwProcessId = id;
  processInformation->dwThreadId = id;  // the main thread's id is the process id
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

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

WINAPI_EXPORT HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
WINAPI_EXPORT DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

WINAPI_EXPORT DWORD WINAPI GetProcessId(HANDLE process) {
  auto state = LookupProcess(process);
  return state ? state->pid : 0;
}

WINAPI_EXPORT void WINAPI ExitProcess(UINT exitCode) {
  process_table::SetExitCode(static_cast<DWORD>(::getpid()), exitCode);
  std::exit(static_cast<int>(exitCode));
}

WINAPI_EXPORT BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode) {
  auto state = LookupProcess(process);
  if (!state) return FALSE;
  process_table::SetExitCode(state->pid, exitCode);
  if (state->pid == static_cast<DWORD>(::getpid())) ::_exit(static_cast<int>(exitCode));
  {
    std::lock_guard lock(WaitLock());
    if (state->Ended()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    state->terminatedWith = exitCode;
  }
  ::kill(static_cast<pid_t>(state->pid), SIGKILL);
  return TRUE;
}

WINAPI_EXPORT HANDLE WINAPI OpenProcess(DWORD, BOOL inheritHandle, DWORD processId) {
  std::shared_ptr<ProcessState> state;
  if (processId == static_cast<DWORD>(::getpid())) {
    state = SelfState();
  } else if (auto record = process_table::Find(processId)) {
    state = StateOf(processId, false, record->startTime);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);  // no such process on the machine
    return nullptr;
  }
  return InsertHandle(std::make_shared<Process>(state), inheritHandle != FALSE);
}

WINAPI_EXPORT BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto state = LookupProcess(process);
  if (!state) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(WaitLock());
  *exitCode = state->Ended() ? state->exitCode : STILL_ACTIVE;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI EnumProcesses(DWORD* processIds, DWORD size, LPDWORD bytesReturned) {
  if (!processIds || !bytesReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto ids = process_table::RunningIds();
  const DWORD self = static_cast<DWORD>(::getpid());
  if (std::find(ids.begin(), ids.end(), self) == ids.end()) ids.insert(std::upper_bound(ids.begin(), ids.end(), self), self);
  const std::size_t count = std::min<std::size_t>(ids.size(), size / sizeof(DWORD));
  std::copy_n(ids.begin(), count, processIds);
  *bytesReturned = static_cast<DWORD>(count * sizeof(DWORD));
  return TRUE;
}

namespace {
// The module handle that stands for the program of another process.
const HMODULE kOtherProgramModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x140000000));
}  // namespace

WINAPI_EXPORT BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* modules, DWORD size, LPDWORD bytesNeeded) {
  auto state = LookupProcess(process);
  if (!state) return FALSE;
  if (!bytesNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HMODULE> list;
  if (state->pid == static_cast<DWORD>(::getpid())) list = modules::LoadedModules();
  else list = {kOtherProgramModule};  // another process shows its program only
  const std::size_t count = std::min<std::size_t>(list.size(), size / sizeof(HMODULE));
  if (modules) std::copy_n(list.begin(), count, modules);
  *bytesNeeded = static_cast<DWORD>(list.size() * sizeof(HMODULE));
  return TRUE;
}

WINAPI_EXPORT DWORD WINAPI GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size) {
  auto state = LookupProcess(process);
  if (!state) return 0;
  if (!baseName || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::u16string> path;
  if (state->pid == static_cast<DWORD>(::getpid())) {
    path = modules::ModulePath(module);
  } else if (!module || module == kOtherProgramModule) {
    if (auto record = process_table::Find(state->pid)) path = record->image;
  }
  if (!path) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::u16string name = BaseNameOf(*path);
  const DWORD count = static_cast<DWORD>(std::min<std::size_t>(name.size(), size - 1));
  std::copy_n(name.begin(), count, baseName);
  baseName[count] = 0;
  return count;
}
