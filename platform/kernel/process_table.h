// The machine's list of running processes: one record per process in the
// runtime folder (run/processes/<pid>), written when a process starts and
// read by EnumProcesses, OpenProcess and the process status calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::kernel::process_table {

struct Record {
  DWORD pid = 0;
  std::uint64_t startTime = 0;  // the host's start time of the process, against reuse of ids
  std::u16string image;         // Windows path of the program
  std::u16string commandLine;
  std::optional<DWORD> exitCode;  // set by ExitProcess and TerminateProcess
};

// Writes the record of a running process (no-op when it has already ended).
void Write(DWORD pid, std::u16string_view image, std::u16string_view commandLine);
// The record of a process that runs now.
std::optional<Record> Find(DWORD pid);
// The record of a process, running or ended.
std::optional<Record> Read(DWORD pid);
void SetExitCode(DWORD pid, DWORD exitCode);
// Ids of the machine's running processes, ascending; removes records of ended ones.
std::vector<DWORD> RunningIds();
// Whether the process that started at startTime still runs (not a zombie).
bool IsRunning(DWORD pid, std::uint64_t startTime);
KORLA_EXPORT std::optional<std::uint64_t> StartTime(DWORD pid);

}  // namespace korla::kernel::process_table
