// Arbitrary bytes as a machine's facts (machine.ini), read as every process
// reads them when it first asks, and used by the calls that answer from
// them: the version, the user's name, the code page and the clock.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/version.h"

namespace {
std::filesystem::path factsFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  factsFile = std::filesystem::path(folder) / "machine.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(factsFile, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  korla::machine::Reload();
  (void)korla::machine::GetFacts();
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version));
  WCHAR user[257];
  DWORD length = std::size(user);
  GetUserNameW(user, &length);
  (void)GetACP();
  (void)korla::clock::NowMs();
  (void)korla::clock::ToHost(60000);
  return 0;
}
