// Processes: CreateProcessW, the command line, exit codes and the machine's
// process list.
//
// A program runs inside the machine when its file is in the machine's drive:
// InstallProgram puts a built program there under its Windows name. A child
// learns its command line, program path, current directory, show flag and
// inherited handles from KORLA_* variables of its environment, which this
// library reads (and clears) when it is loaded; inherited handles keep their
// values in the child.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/handles.h"
#include "platform/kernel/thread.h"

#define DEBUG_PROCESS 0x00000001
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;
static_assert(sizeof(STARTUPINFOW) == 104 && offsetof(STARTUPINFOW, dwFlags) == 60 && offsetof(STARTUPINFOW, wShowWindow) == 64);

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;
static_assert(sizeof(PROCESS_INFORMATION) == 24);

namespace korla::kernel {

// The object behind a handle, the pseudo handles of GetCurrentProcess and
// GetCurrentThread included; nullptr with ERROR_INVALID_HANDLE.
KORLA_EXPORT std::shared_ptr<KernelObject> LookupObject(HANDLE handle);
KORLA_EXPORT bool IsCurrentProcess(HANDLE process);

// Installs a built program (or DLL) into the machine: a copy of the build
// output at windowsPath. False when the path is not in the machine or the
// build output is missing.
KORLA_EXPORT bool InstallProgram(const std::filesystem::path& hostBuildOutput, std::u16string_view windowsPath);

// The Windows path of this process's program: where it was started from
// inside the machine, else its file in the machine's drive, else the file
// name in the system folder.
KORLA_EXPORT std::u16string ProgramPath();

}  // namespace korla::kernel

WINAPI_EXPORT BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                         LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                                         LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                         LPPROCESS_INFORMATION processInformation);
WINAPI_EXPORT LPWSTR WINAPI GetCommandLineW();
WINAPI_EXPORT LPSTR WINAPI GetCommandLineA();
WINAPI_EXPORT void WINAPI GetStartupInfoW(LPSTARTUPINFOW startupInfo);
WINAPI_EXPORT HANDLE WINAPI GetCurrentProcess();
WINAPI_EXPORT DWORD WINAPI GetCurrentProcessId();
WINAPI_EXPORT DWORD WINAPI GetProcessId(HANDLE process);
WINAPI_EXPORT __attribute__((noreturn)) void WINAPI ExitProcess(UINT exitCode);
WINAPI_EXPORT BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode);
WINAPI_EXPORT HANDLE WINAPI OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
WINAPI_EXPORT BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Process status: the processes of the machine and their programs.
WINAPI_EXPORT BOOL WINAPI EnumProcesses(DWORD* processIds, DWORD size, LPDWORD bytesReturned);
WINAPI_EXPORT BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* modules, DWORD size, LPDWORD bytesNeeded);
WINAPI_EXPORT DWORD WINAPI GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size);
