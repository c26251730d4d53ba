// Feeds arbitrary bytes as a printer's reply to both sleep-time commands and
// as stored "SleepTime" printer data.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/usb/sleep_time_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> reply(data, size);
  korla::ui::AcceptedReplyValue(reply, korla::ui::ACL_CMD_GET_SLEEP_TIME);
  korla::ui::AcceptedReplyValue(reply, korla::ui::ACL_CMD_SET_SLEEP_TIME);
  if (const auto minutes = korla::ui::ParseStoredSleepTime(std::as_bytes(reply)); minutes && (*minutes < 0 || *minutes > 99999))
    __builtin_trap();
  return 0;
}
