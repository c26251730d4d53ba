// The byte-level readers and writers of the printer search: SNMP requests
// and replies, SLP replies, sysName answers and the ICMP echo.
#include "setup/operations/printer_discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "setup/operations/local_network.h"

namespace setup {
namespace {

using Bytes = std::vector<BYTE>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A GetResponse to sysObjectID.0 in the printers' long form.
Bytes LongFormReply(std::string_view community, Bytes value = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x83, 0xF5, 0x52, 0x02, 0x01}) {
  // The binding holds the eight-byte name element, then a value element whose one length byte is
  // the value's size, so a value must stay under 256 bytes.
  const Bytes binding = Concat({{0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x06, static_cast<BYTE>(value.size())}, value});
  // Each enclosing layer writes its length as 0x82 followed by two bytes whose high one is always
  // zero, which is the long form. Each layer must therefore stay under 256 bytes.
  const Bytes bindings = Concat({{0x30, 0x82, 0x00, static_cast<BYTE>(binding.size())}, binding});
  const Bytes list = Concat({{0x30, 0x82, 0x00, static_cast<BYTE>(bindings.size())}, bindings});
  const Bytes pdu = Concat({{0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, list});
  const Bytes message = Concat({{0x02, 0x01, 0x00, 0x04, static_cast<BYTE>(community.size())}, Text(community),
                                {0xA2, 0x82, 0x00, static_cast<BYTE>(pdu.size())}, pdu});
  // For "marrow" and the ten-byte default value, the layers come to 22, 26, 30, 39 and 54 bytes,
  // and the whole reply to 58.
  return Concat({{0x30, 0x82, 0x00, static_cast<BYTE>(message.size())}, message});
}

// The two requests differ only in the fourth byte from the end, and each layer's length is one
// byte: 0x26 means 38 bytes follow, so a request with "marrow" is 40 bytes.
TEST(SnmpRequestTest, TheTwoRequestsByteForByte) {
  const Bytes head = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'm', 'a', 'r', 'r', 'o', 'w', 0xA0, 0x19, 0x02, 0x01, 0x00,
                      0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02,
                      0x01, 0x01};
  EXPECT_EQ(BuildSnmpRequest(SnmpRequest::SysObjectId, "marrow"), Concat({head, {0x02, 0x00, 0x05, 0x00}}));
  EXPECT_EQ(BuildSnmpRequest(SnmpRequest::SysName, "marrow"), Concat({head, {0x05, 0x00, 0x05, 0x00}}));
  // Three more community chars than "marrow" add three to the outer length (0x26 to 0x29, 43 bytes
  // in all) and move everything after the community by three. The PDU's length, now at 17, stays
  // 0x19, since the community lies outside the PDU.
  const Bytes longer = BuildSnmpRequest(SnmpRequest::SysName, "community");
  ASSERT_EQ(longer.size(), 43u);
  EXPECT_EQ(longer[1], 0x29);
  EXPECT_EQ(longer[6], 9);
  EXPECT_EQ(longer[17], 0x19);
}

TEST(SnmpReplyTest, Table) {
  const Bytes good = LongFormReply("marrow");
  ASSERT_EQ(good.size(), 58u);
  EXPECT_TRUE(IsPrinterSnmpReply(good, "marrow"));
  // The reader never needs the reply's last byte: cut to 57 bytes it still matches, cut to 56 it
  // does not.
  EXPECT_TRUE(IsPrinterSnmpReply(Bytes(good.begin(), good.begin() + 57), "marrow"));
  EXPECT_FALSE(IsPrinterSnmpReply(Bytes(good.begin(), good.begin() + 56), "marrow"));
  // Every examined byte spoils the reply; the others do not matter.
  const std::vector<std::size_t> examined = {0, 1, 9, 10, 14, 15, 16, 28, 29, 33, 36, 37, 40, 44, 45, 46, 48, 52, 56};
  for (std::size_t offset : examined) {
    Bytes spoilt = good;
    // XOR with 0x40 flips one bit, so the byte changes whatever its value.
    spoilt[offset] ^= 0x40;
    EXPECT_FALSE(IsPrinterSnmpReply(spoilt, "marrow")) << offset;
  }
  // The reader does not look at these offsets. They include the low length bytes at 3, 8, 35 and
  // 47, the zero high length bytes at 2, 17, 30 and 34, and bytes 20, 27 and 32, so changing them
  // keeps the reply a match.
  for (std::size_t offset : {2, 3, 8, 17, 20, 27, 30, 32, 34, 35, 47}) {
    Bytes changed = good;
    changed[offset] ^= 0x40;
    EXPECT_TRUE(IsPrinterSnmpReply(changed, "marrow")) << offset;
  }
  // Another value of the same ten-byte size, differing in three of its bytes, is refused.
  EXPECT_FALSE(IsPrinterSnmpReply(LongFormReply("marrow", {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0x4E, 0x01, 0x02, 0x01}), "marrow"));
  // The community in the reply must be the one asked for.
  EXPECT_FALSE(IsPrinterSnmpReply(good, "public"));
  // Valid SNMP with short-form lengths, as most agents send it.
  Bytes shortForm = {0x30, 0x2F, 0x02, 0x01, 0x00, 0x04, 0x06, 'm', 'a', 'r', 'r', 'o', 'w', 0xA2, 0x22};
  shortForm.resize(60, 0x00);
  // Here byte 1 holds a one-byte length rather than 0x82, and the reply is refused although it is
  // valid SNMP.
  EXPECT_FALSE(IsPrinterSnmpReply(shortForm, "marrow"));
  // A longer community moves everything behind it.
  EXPECT_TRUE(IsPrinterSnmpReply(LongFormReply("community1"), "community1"));
  EXPECT_FALSE(IsPrinterSnmpReply(LongFormReply("community1"), "marrow"));
}

// An SLP Attribute Reply with the list, padded with blanks to `size` bytes.
Bytes SlpReply(std::string attributes, std::size_t size = 0) {
  // The header takes 20 bytes, so blanks fill the list up to size minus 20. A size the reply
  // already reaches leaves the list as it is.
  if (size > attributes.size() + 20) attributes.resize(size - 20, ' ');
  // The header's last byte is the list's length, so a list here must stay under 256 bytes.
  return Concat({{2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0x31, 0xCC, 0, 2, 'e', 'n', 0, 0, 0, static_cast<BYTE>(attributes.size())},
                 Text(attributes)});
}

class SlpReplyTest : public korla::testing::MachineTest {
 protected:
  // Winsock is started before each test and cleaned up after it.
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0); }
  void TearDown() override { WSACleanup(); }
  WSADATA data_;
  const std::u16string model_ = u"QX-T7730N Series";
};

TEST_F(SlpReplyTest, Ipv4Replies) {
  const std::string named = "(printer-name=Office),(device-id=MFG:KORLA;MDL:qx-t7730n series;)";
  // The 65-char list is padded to 80, making a 100-byte reply. The reply spells the model in lower
  // case yet matches, and the record carries the model as given, not as the reply spells it.
  const auto record = ReadIpv4SlpReply(SlpReply(named, 100), model_, model_, u"192.0.2.20");
  ASSERT_TRUE(record);
  EXPECT_EQ(std::u16string(record->szModel), model_);
  EXPECT_EQ(std::u16string(record->szAddress), u"192.0.2.20");
  EXPECT_EQ(std::u16string(record->szPrinterName), u"Office");
  // One byte shorter, at 99 bytes, the same reply is refused.
  EXPECT_FALSE(ReadIpv4SlpReply(SlpReply(named, 99), model_, model_, u"192.0.2.20"));
  // Refused: an empty name, no name, a model text that stops short of the expected one, and a
  // comma, backslash or control character in the name.
  for (const char* refused : {"(printer-name=),(device-id=MDL:QX-T7730N Series;)", "(device-id=MDL:QX-T7730N Series;)",
                              "(printer-name=Office),(device-id=MDL:QX-T7730N;)", "(printer-name=Of,fice),(device-id=MDL:QX-T7730N Series;)",
                              "(printer-name=Of\\fice),(device-id=MDL:QX-T7730N Series;)",
                              "(printer-name=Of\x01" "fice),(device-id=MDL:QX-T7730N Series;)"})
    EXPECT_FALSE(ReadIpv4SlpReply(SlpReply(refused, 100), model_, model_, u"192.0.2.20")) << refused;
  // Without a configuration the expected text is empty: no reply matches.
  EXPECT_FALSE(ReadIpv4SlpReply(SlpReply(named, 100), model_, u"", u"192.0.2.20"));
}

TEST_F(SlpReplyTest, Ipv6RepliesNeedAnAddress) {
  const std::string tail = ",(printer-name=Office),(device-id=MDL:QX-T7730N Series;)";
  const auto record = ReadIpv6SlpReply(SlpReply("(x-ip-addr=2001:db8::20)" + tail, 70), model_, model_);
  ASSERT_TRUE(record);
  EXPECT_EQ(std::u16string(record->szAddress), u"2001:db8::20");
  // The IPv6 reader also takes an IPv4 address text.
  EXPECT_TRUE(ReadIpv6SlpReply(SlpReply("(x-ip-addr=192.0.2.20)" + tail, 70), model_, model_));
  // The shortest replies that hold all three tags need a short model name.
  const std::string small = "(x-ip-addr=::1),(printer-name=P),MDL:M1;";
  // The list is 40 chars, so 70 bytes is header, list and ten blanks, and 69 is one short. A bare
  // MDL: without a device-id wrapper still counts.
  EXPECT_TRUE(ReadIpv6SlpReply(SlpReply(small, 70), u"M1", u"M1"));
  EXPECT_FALSE(ReadIpv6SlpReply(SlpReply(small, 69), u"M1", u"M1"));
  // Refused: an empty address, text after a comma, a lone number, a host name, a zone suffix, and
  // a backslash.
  for (const char* address : {"", "192.0.2.20,evil", "1", "printer.example", "2001:db8::20%eth0", "10.0.0.1\\x"})
    EXPECT_FALSE(ReadIpv6SlpReply(SlpReply(std::string("(x-ip-addr=") + address + ")" + tail, 80), model_, model_)) << address;
  // A reply without the x-ip-addr tag is refused.
  EXPECT_FALSE(ReadIpv6SlpReply(SlpReply(tail.substr(1), 80), model_, model_));
}

TEST_F(SlpReplyTest, SysNameAnswersAreReadFromTheirEnd) {
  // The answer must end with the model text. An empty expected text matches any answer, unlike the
  // SLP readers, where it matches none.
  EXPECT_TRUE(SysNameNamesModel(Text("....KORLA QX-T7730N Series"), model_, model_));
  EXPECT_FALSE(SysNameNamesModel(Text("QX-T7730N Series, 2nd floor"), model_, model_));
  EXPECT_FALSE(SysNameNamesModel(Text("QX-T7730N"), model_, model_));
  EXPECT_TRUE(SysNameNamesModel(Text("anything"), model_, u""));
}

TEST(IcmpEchoTest, ChecksumAndRequest) {
  const struct {
    Bytes bytes;
    USHORT checksum;
  } cases[] = {
      {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x220D},
      {{0x00, 0x01, 0xF2}, 0x0DFE},
      {{}, 0xFFFF},
      {{0xFF, 0xFF}, 0x0000},
  };
  // First case: 0x0001+0xF203+0xF4F5+0xF6F7 is 0x2DDF0, the carry folds to 0xDDF2, and the
  // complement is 0x220D. An odd last byte counts as a word's high byte (0xF200), and no bytes
  // give the complement of zero.
  for (const auto& c : cases) EXPECT_EQ(InternetChecksum(c.bytes), c.checksum) << c.bytes.size();
  BYTE request[40];
  BuildEchoRequest(request, 0x1234, 0xABCD);
  EXPECT_EQ(InternetChecksum(request), 0);  // a correct checksum sums to zero
  // The header holds type 8 and code 0, then identifier and sequence, high byte first. The
  // checksum bytes are taken from the request itself.
  EXPECT_EQ(Bytes(request, request + 8), (Bytes{8, 0, request[2], request[3], 0x12, 0x34, 0xAB, 0xCD}));
  EXPECT_EQ(Bytes(request + 8, request + 40), Bytes(32, 'E'));
}

TEST(IcmpEchoTest, OnlyTheTargetsReplyToOurRequestCounts) {
  const Bytes reply = Concat({{0x45, 0, 0, 60, 0, 0, 0, 0, 64, 1, 0, 0, 10, 0, 0, 20, 10, 0, 0, 1}, {0, 0, 0, 0, 0x12, 0x34, 0x00, 0x07}, Bytes(32, 'E')});
  const ULONG target = 0x1400000A;  // 10.0.0.20 in network order
  EXPECT_TRUE(IsEchoReplyTo(reply, target, 0x1234, 7));
  EXPECT_FALSE(IsEchoReplyTo(reply, target, 0x1235, 7));
  EXPECT_FALSE(IsEchoReplyTo(reply, target, 0x1234, 8));
  EXPECT_FALSE(IsEchoReplyTo(reply, 0x1500000A, 0x1234, 7));
  Bytes unreachable = reply;
  // Offset 20 is the ICMP type; 3 is not an echo reply.
  unreachable[20] = 3;
  EXPECT_FALSE(IsEchoReplyTo(unreachable, target, 0x1234, 7));
  Bytes request = reply;
  // Type 8 is an echo request like the one sent, and does not count.
  request[20] = 8;
  EXPECT_FALSE(IsEchoReplyTo(request, target, 0x1234, 7));
  // 27 bytes is one short of the 20-byte IP header plus the 8-byte ICMP header.
  EXPECT_FALSE(IsEchoReplyTo(Bytes(reply.begin(), reply.begin() + 27), target, 0x1234, 7));
  Bytes longHeader = reply;
  longHeader[0] = 0x4F;  // 60-byte header: the ICMP part would lie beyond the datagram
  EXPECT_FALSE(IsEchoReplyTo(longHeader, target, 0x1234, 7));
}

}  // namespace
}  // namespace setup
