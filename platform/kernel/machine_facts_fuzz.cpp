// Arbitrary bytes as a machine's facts (machine.ini), read as every process
// reads them when it first asks, and used by the calls that answer from
// them: the version, the user's name, the code page and the clock.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/version.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korla::testing::TempMachine machine;
  korla::testing::WriteHostFile(machine.root() / "machine.ini", {reinterpret_cast<const char*>(data), size});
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
