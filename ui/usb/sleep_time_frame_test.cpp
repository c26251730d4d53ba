#include "ui/usb/sleep_time_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korla::ui {
namespace {

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SleepTimeFrameTest, TheHeaderCarriesTheCommandAndItsParameterBigEndian) {
  const AclHeader header = MakeAclHeader(ACL_CMD_SET_SLEEP_TIME, 0x013C);
  EXPECT_EQ(std::string(header.begin(), header.end()), std::string("\x00\xAC\xFF\x82\x01\x3C", 6) + std::string(10, '\0'));
  EXPECT_EQ(kEnterAcl.size(), 34u);
  EXPECT_EQ(kEnterAcl.substr(0, 9), kUniversalExit);
}

TEST(SleepTimeFrameTest, OnlyAFullAcceptingEchoIsAnAnswer) {
  const std::string good = std::string("\x12\x34\xFF\x83\x00\x01\x00\x3C", 8) + std::string(8, '\x55');
  struct Case {
    std::string reply;
    unsigned char command;
    std::optional<std::uint16_t> value;
  } cases[] = {
      {good, ACL_CMD_GET_SLEEP_TIME, 60},
      {good + "more", ACL_CMD_GET_SLEEP_TIME, 60},
      {good.substr(0, 15), ACL_CMD_GET_SLEEP_TIME, std::nullopt},
      {good, ACL_CMD_SET_SLEEP_TIME, std::nullopt},
      {std::string("\0\0\xFF\x83\x00\x02\x00\x3C", 8) + std::string(8, '\0'), ACL_CMD_GET_SLEEP_TIME, std::nullopt},
      {std::string("\0\0\xFE\x83\x00\x01\x00\x3C", 8) + std::string(8, '\0'), ACL_CMD_GET_SLEEP_TIME, std::nullopt},
      {std::string("\0\0\xFF\x83\x01\x01\xFF\xFF", 8) + std::string(8, '\0'), ACL_CMD_GET_SLEEP_TIME, std::nullopt},
      {std::string("\0\0\xFF\x83\x00\x01\xFF\xFF", 8) + std::string(8, '\0'), ACL_CMD_GET_SLEEP_TIME, 0xFFFF},
      {"", ACL_CMD_GET_SLEEP_TIME, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto bytes = Bytes(c.reply);
    EXPECT_EQ(AcceptedReplyValue(bytes, c.command), c.value) << testing::PrintToString(c.reply);
  }
}

TEST(SleepTimeFrameTest, StoredTextIsReadUpToItsZeroOrItsEnd) {
  auto utf16 = [](std::u16string text) {
    std::vector<std::byte> bytes;
    for (char16_t c : text) {
      bytes.push_back(static_cast<std::byte>(c & 0xFF));
      bytes.push_back(static_cast<std::byte>(c >> 8));
    }
    return bytes;
  };
  struct Case {
    std::u16string data;
    std::optional<int> minutes;
  } cases[] = {
      {std::u16string(u"30\0", 3), 30},
      {u"60", 60},                           // no terminator
      {std::u16string(u"5\0" u"99", 4), 5},  // text after the zero is not read
      {u" 15 ", 15},
      {u"thirty", std::nullopt},
      {u"30x", std::nullopt},
      {u"-5", std::nullopt},
      {u"123456", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseStoredSleepTime(utf16(c.data)), c.minutes) << testing::PrintToString(c.data.size());
  const std::byte odd[] = {std::byte{'7'}, std::byte{0}, std::byte{'1'}};
  EXPECT_EQ(ParseStoredSleepTime(odd), 7);
}

}  // namespace
}  // namespace korla::ui
