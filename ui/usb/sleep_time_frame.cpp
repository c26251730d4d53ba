#include "ui/usb/sleep_time_frame.h"

#include <string>

namespace korla::ui {

AclHeader MakeAclHeader(unsigned char command, std::uint16_t parameter) {
  AclHeader header{};
  header[1] = 0xAC;
  header[2] = 0xFF;
  header[3] = command;
  header[4] = static_cast<unsigned char>(parameter >> 8);
  header[5] = static_cast<unsigned char>(parameter & 0xFF);
  return header;
}

std::optional<std::uint16_t> AcceptedReplyValue(std::span<const unsigned char> reply, unsigned char command) {
  if (reply.size() < kAclReplySize) return std::nullopt;
  if (reply[2] != 0xFF || reply[3] != command || reply[4] != 0x00 || reply[5] != 0x01) return std::nullopt;
  return static_cast<std::uint16_t>((reply[6] << 8) | reply[7]);
}

std::optional<int> ParseStoredSleepTime(std::span<const std::byte> data) {
  constexpr std::size_t kMaxDigits = 5;
  std::u16string text;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(data[i]) | (std::to_integer<unsigned>(data[i + 1]) << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  const auto first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(u" \t");
  const std::u16string_view digits = std::u16string_view(text).substr(first, last - first + 1);
  if (digits.size() > kMaxDigits) return std::nullopt;
  int value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace korla::ui
