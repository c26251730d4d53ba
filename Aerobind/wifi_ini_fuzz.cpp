// Feeds arbitrary bytes to the Wi-Fi tool's reading of wifi.ini.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Aerobind/wifi_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)aerobind::ParseWifiIni(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
