// Feeds arbitrary bytes to what the Wi-Fi tool reads from outside: wifi.ini
// and the printer's replies on the USB channel.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "Aerobind/acl_frame.h"
#include "Aerobind/wifi_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)aerobind::ParseWifiIni(bytes);
  (void)aerobind::AclReplyStatus(bytes, aerobind::ACL_CMD_SET_WIFI);
  aerobind::AclAddressReply reply{};
  std::memcpy(reply.bytes, data, std::min(size, sizeof reply.bytes));
  (void)aerobind::AddressText(reply, 0);
  (void)aerobind::AddressText(reply, aerobind::kSecondAddressOffset);
  return 0;
}
