// Arbitrary bytes as what the printer answers on its USB device file, read as
// the Wi-Fi tool reads them: a 16-byte reply header to each of its commands,
// and for the address command the 240-byte address reply after it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Aerobind/acl_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace aerobind;
  const std::size_t headerSize = std::min(size, sizeof(AclHeader));
  const std::string_view header(reinterpret_cast<const char*>(data), headerSize);
  for (std::uint8_t command : {ACL_CMD_GET_ADDRESS, ACL_CMD_SET_WIFI, ACL_CMD_PRINT_WIFI_PAGE}) (void)AclReplyStatus(header, command);
  AclAddressReply reply{};
  std::memcpy(reply.bytes, data + headerSize, std::min(size - headerSize, sizeof reply.bytes));
  (void)AddressText(reply, 0);
  (void)AddressText(reply, kSecondAddressOffset);
  return 0;
}
