/*
 * Checks the address text routines against tables of inputs and expected results, each failing
 * case naming its input. There is one test each for dotted IPv4, IPv6 literals, normalisation and
 * splitting, and one for hexadecimal digits, hardware-address texts and dotted octets.
 */
#include <gtest/gtest.h>

#include "Nimbrel/address_syntax.h"

namespace nimbrel {
namespace {

TEST(IsDottedIpv4, TakesFourDecimalNumbersBelow256) {
  const std::pair<const char*, bool> cases[] = {
      {"192.168.1.10", true},  {"192.168.001.010", true}, {"0.0.0.0", true},     {"255.255.255.255", true},
      {"10.2..3", true},  // an empty number counts as 0 for the syntax
      {"1.2.3", false},        {"1.2.3.4.5", false},       {"256.1.1.1", false},   {"1.1.1.256", false},
      {"1.2.3.a", false},      {"1.2.3.4 ", false},        {"1.2.3.", false},      {"1000.1.1.1", false},
      {"1.1.1.1111111", false}, {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsDottedIpv4(text), expected) << text;
}

TEST(IsIpv6Literal, FollowsTheSyntaxOfGroupsZeroRunsAndTails) {
  // The tail cases bound the groups before a tail: "::ffff" leaves room, while seven groups plus a
  // tail exceed six. "12345::1" fails on a group longer than four characters.
  const std::pair<const char*, bool> cases[] = {
      {"2001:db8::20", true},
      {"[fe80::1%4]", true},
      {"fe80::1/64", true},
      {"::1", true},
      {"1:2:3:4:5:6:7:8", true},
      {"::ffff:192.0.2.1", true},
      {"1:2:3:4:5:6:192.0.2.1", true},
      {"1::2::3", false},
      {"fe80::1/129", false},
      {"fe80::1%x", false},
      {"1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:7:8:9", false},
      {"12345::1", false},
      {":1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:7:192.0.2.1", false},
      {"::ffff:192.0.2.256", false},
      {"192.0.2.1", false},
      {"printer", false},
      {"[]", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsIpv6Literal(text), expected) << text;
}

TEST(NormalizeAddressText, DropsLeadingZerosAndFillsEmptyParts) {
  // Zeros are dropped only at a part's start, so the device-id text, which has no dots, keeps the
  // zeros in its model name.
  const std::pair<const char*, const char*> cases[] = {
      {"010.001.000.005", "10.1.0.5"}, {".5", "0.5"}, {"1..2", "1.0.2"}, {"1.", "1.0"},
      {"00123", "123"},                {"A.05", "A.5"}, {"", ""},        {"192.0.2.20", "192.0.2.20"},
      {"MFG:KORLA;MDL:QX-T7730N Series;", "MFG:KORLA;MDL:QX-T7730N Series;"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(NormalizeAddressText(text), expected) << text;
  // A long text is kept whole; only address texts are cut where they are read.
  EXPECT_EQ(NormalizeAddressText(std::string(100, 'x')).size(), 100u);
}

TEST(SplitText, GivesThePiecesBetweenSeparators) {
  std::vector<std::string> pieces;
  // The empty piece between the two colons is dropped but still counts as a separator.
  EXPECT_EQ(SplitText("a::b:c", ":", &pieces, false), 3u);
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c"}));
  // With keepEmpty, the middle piece and the one after the trailing colon both come back empty.
  EXPECT_EQ(SplitText("a::b:", ":", &pieces, true), 3u);
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
  // Even with keepEmpty, text without a separator gives no pieces.
  EXPECT_EQ(SplitText("abc", ":", &pieces, true), 0u);
  EXPECT_TRUE(pieces.empty());
}

TEST(HexDigits, AndMacTexts) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), 255);
  EXPECT_TRUE(IsMacText("0a1B2c3D4e5F"));
  EXPECT_FALSE(IsMacText("0A1B2C3D4E"));
  EXPECT_FALSE(IsMacText("0A1B2C3D4E5G"));
  // Bytes above 127 must come out as 128-255, which the unsigned octet in FormatDottedOctets
  // ensures.
  EXPECT_EQ(FormatDottedOctets(std::string("\xC0\xA8\x00\x05", 4)), "192.168.0.5");
}

}  // namespace
}  // namespace nimbrel
