// Feeds arbitrary bytes to the scanner's walks over WZC and NDIS BSSID lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Aerobind/wifi_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<aerobind::WifiNetworkRecord> networks;
  (void)aerobind::WalkWzcBssidList({data, size}, networks);
  aerobind::WalkNdisBssidList({data, size}, networks);
  return 0;
}
