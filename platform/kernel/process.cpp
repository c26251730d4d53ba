#include "platform/kernel/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/kernel/command_line.h"
#include "platform/kernel/descriptor_io.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process_start.h"
#include "platform/kernel/process_table.h"
#include "platform/kernel/search_path.h"
#include "platform/kernel/text.h"
#include "platform/kernel/wait.h"

namespace korla::kernel {
namespace {

namespace fs = std::filesystem;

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
  auto found = FindInFolders(WithDefaultExtension(name, u".exe"), {FolderOf(ProgramPath()), machine::CurrentDirectory(),
                                                                  std::u16string(machine::kSystemDir), std::u16string(machine::kWindowsDir)});
  if (!found) *error = ERROR_FILE_NOT_FOUND;
  return found;
}

// The host file of a program, when it is one the host can run.
std::optional<fs::path> HostProgram(std::u16string_view windowsPath, DWORD* error) {
  auto host = machine::MapPath(windowsPath, error);
  if (!host) return std::nullopt;
  struct stat st;
  if (machine::StatInDrives(*host, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = machine::StatInDrives(host->parent_path(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                                          : ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  char magic[4] = {};
  if (const int fd = machine::OpenInDrives(*host, O_RDONLY); fd >= 0) {
    [[maybe_unused]] const auto n = ::read(fd, magic, sizeof magic);
    ::close(fd);
  }
  const bool elf = magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
  const bool script = magic[0] == '#' && magic[1] == '!';
  if (!elf && !script) {
    *error = ERROR_BAD_EXE_FORMAT;
    return std::nullopt;
  }
  // Windows runs any program file it may read, however it was copied there;
  // the host needs its exec bits, which a copy made by writing may lack.
  constexpr mode_t kExecBits = S_IXUSR | S_IXGRP | S_IXOTH;
  if (!(st.st_mode & kExecBits) && machine::ChmodInDrives(*host, (st.st_mode | ((st.st_mode & 0444) >> 2)) & 07777) != 0) {
    *error = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  return host;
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
  auto target = machine::MapPath(windowsPath, nullptr, machine::FinalLink::kKeep);  // a link left there is replaced
  if (!target) return false;
  // The build output is the host's own file, named by this process, never by the machine.
  const int in = ::open(hostBuildOutput.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;  // nothing to install
  struct stat st;
  bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && machine::CreateFoldersInDrives(target->parent_path());
  if (ok) machine::UnlinkInDrives(*target);
  // A copy: what a program of the machine writes there never reaches the build output.
  const int out = ok ? machine::OpenInDrives(*target, O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 07777) : -1;
  ok = out >= 0 && CopyAll(in, out);
  ::close(in);
  if (out >= 0) ::close(out);
  return ok;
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
  struct stat folderStat;
  if (!hostFolder || machine::StatInDrives(*hostFolder, &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) {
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
      launch.inherited.emplace_back(handle, fd);
      passed.push_back(object);
    }
  }
  if (startupInfo->dwFlags & STARTF_USESHOWWINDOW) launch.showWindow = startupInfo->wShowWindow;
  // The child's standard handles, as given: they are inherited, so only with inheritHandles.
  if ((startupInfo->dwFlags & STARTF_USESTDHANDLES) && inheritHandles) {
    std::array<int, 3> standard{-1, -1, -1};
    const HANDLE given[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
    for (int i = 0; i < 3; ++i)
      if (auto object = given[i] ? LookupHandle(given[i]) : nullptr) {
        standard[i] = object->InheritableFd();
        passed.push_back(std::move(object));
      }
    launch.standard = standard;
  }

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
  const std::u16string name = FileNameOf(*path);
  const DWORD count = static_cast<DWORD>(std::min<std::size_t>(name.size(), size - 1));
  std::copy_n(name.begin(), count, baseName);
  baseName[count] = 0;
  return count;
}
