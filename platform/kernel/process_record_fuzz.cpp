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
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/handles.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_table.h"

namespace {
DWORD parent = 0;
std::filesystem::path recordFile;
std::string startLine;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  korla::machine::Reload();
  parent = static_cast<DWORD>(::getppid());
  const auto start = korla::kernel::process_table::StartTime(parent);
  if (!start) std::abort();
  startLine = "start=" + std::to_string(*start) + "\n";
  const auto records = korla::machine::RuntimeDir() / "processes";
  std::filesystem::create_directories(records);
  recordFile = records / std::to_string(parent);
  std::ofstream(records / "99999999999999999999") << startLine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream record(recordFile, std::ios::binary | std::ios::trunc);
    record << startLine;
    record.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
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
