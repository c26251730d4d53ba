// Arbitrary bytes as the record of another process of the machine (here the
// fuzzer's parent, which runs), read through the process calls a program
// makes on it: listing the machine's processes, opening one, its program's
// name and its exit code. The record starts with the process's true start
// time, so that the bytes after it are read as the record of a running
// process; they may give another. Beside it lies a record whose name is no
// process id a machine has.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_table.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korla::testing::TempMachine machine;
  static const DWORD parent = static_cast<DWORD>(::getppid());
  static const auto start = korla::kernel::process_table::StartTime(parent);
  if (!start) std::abort();
  const auto records = korla::machine::RuntimeDir() / "processes";
  korla::testing::WriteHostFile(records / "99999999999999999999", "start=1\n");
  korla::testing::WriteHostFile(records / std::to_string(parent),
                                "start=" + std::to_string(*start) + "\n" + std::string(reinterpret_cast<const char*>(data), size));
  DWORD ids[64], bytes = 0;
  EnumProcesses(ids, sizeof ids, &bytes);
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent)) {
    WCHAR name[MAX_PATH];
    GetModuleBaseNameW(process, nullptr, name, MAX_PATH);
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
  }
  return 0;
}
