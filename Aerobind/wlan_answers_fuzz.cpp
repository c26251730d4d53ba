// Arbitrary bytes as the machine's wireless world, which the WLAN API, WZC
// and NDISUIO stand-ins answer from: the scanner lists the adapters and the
// networks through whichever back ends the bytes leave present, as the
// network list page does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Aerobind/wlanapi.h"
#include "platform/kernel/machine.h"

namespace {

std::filesystem::path world;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  korla::machine::Reload();
  world = std::filesystem::path(folder) / "wireless.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(world, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  aerobind::wlanapi scanner;
  try {
    scanner.get_adapter_list();
    scanner.get_bss_list();
  } catch (const aerobind::wlanapi_exception&) {
  }
  return 0;
}
