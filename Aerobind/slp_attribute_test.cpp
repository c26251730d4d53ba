/*
 * Checks the SLP attribute reader and the multicast request against hand-built Attribute Replies.
 * AttrReply builds the reply header with a chosen function and XID, then a two-byte attribute-list
 * length and the list. Extract wraps ExtractSlpAttribute so each result compares as a found flag
 * plus a value. The last test goes through SlpReplyNames, which accepts only function 7 replies
 * that carry our XID and name the given address.
 */
#include "Aerobind/slp_attribute.h"

#include <gtest/gtest.h>

#include <string>

#include "Aerobind/reachability.h"

namespace aerobind {
namespace {

// An Attribute Reply to our request carrying `attributes`.
std::string AttrReply(const std::string& attributes, unsigned char function = 7, unsigned xid = 0x31CC) {
  // Bytes 10 and 11 hold the XID, high byte first, so 0x31CC becomes 0x31 then 0xCC; 0x31CD in the
  // third reply test is rejected for that reason alone.
  std::string reply = {2, static_cast<char>(function), 0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(xid >> 8),
                       static_cast<char>(xid & 0xFF), 0, 2, 'e', 'n', 0, 0};
  reply += std::string(1, static_cast<char>(attributes.size() >> 8)) + static_cast<char>(attributes.size() & 0xFF);
  return reply + attributes;
}

struct Extracted {
  bool found;
  std::string value;
  bool operator==(const Extracted&) const = default;
};

Extracted Extract(const std::string& reply, const char* tag, char terminator = ')') {
  // The buffer starts out non-empty, so a not-found call has to clear it to match the expected
  // empty value.
  char value[kSlpValueSize] = "left over";
  const bool found = ExtractSlpAttribute(reply.data(), static_cast<int>(reply.size()), tag, value, terminator);
  return {found, value};
}

TEST(SlpAttribute, ValuesEndAtTheTerminatorANulOrAfter32Bytes) {
  const std::string reply = AttrReply("(x-ip-addr=192.168.1.20),(printer-name=Office)");
  EXPECT_EQ(Extract(reply, "x-ip-addr="), (Extracted{true, "192.168.1.20"}));
  EXPECT_EQ(Extract(reply, "printer-name="), (Extracted{true, "Office"}));
  EXPECT_EQ(Extract(reply, "device-id="), (Extracted{false, ""}));
  // Forty digits with no terminator give only the first 32, the span taken behind a tag.
  EXPECT_EQ(Extract(AttrReply("(x-ip-addr=" + std::string(40, '9')), "x-ip-addr="), (Extracted{true, std::string(32, '9')}));
  // The NUL inside the value ends it before the ')' does.
  EXPECT_EQ(Extract(AttrReply(std::string("(x-ip-addr=10.0.0.1\0)", 21)), "x-ip-addr="), (Extracted{true, "10.0.0.1"}));
  EXPECT_EQ(Extract(AttrReply("(x-ip-addr="), "x-ip-addr="), (Extracted{true, ""}));
  EXPECT_EQ(Extract(AttrReply("(x-ip-addr=192.0"), "x-ip-addr="), (Extracted{true, "192.0"}));  // the reply ends sooner
  // A tag that ends at ';', as device ids write them; a ')' stays in the value.
  EXPECT_EQ(Extract(AttrReply("(device-id=MFG:KORLA;MDL:qx-t7730n series;)"), "MDL:", ';'),
            (Extracted{true, "qx-t7730n series"}));
  // With ';' as the terminator, a ')' is ordinary text and stays in the value.
  EXPECT_EQ(Extract(AttrReply("(x-ip-addr=a)b;"), "x-ip-addr=", ';'), (Extracted{true, "a)b"}));
}

TEST(SlpAttribute, TheRequestIsTheAttributeRequestForRawTcpPrinters) {
  const std::string request(reinterpret_cast<const char*>(SLP_ATTR_REQUEST), sizeof SLP_ATTR_REQUEST);
  EXPECT_EQ(request.substr(20, 23), "service:printer:raw-tcp");
  EXPECT_EQ(request.substr(45, 7), "DEFAULT");
  // Byte 4 is the request's low length byte, so it must equal the 56 bytes of the array.
  EXPECT_EQ(static_cast<unsigned char>(request[4]), 56);
}

TEST(SlpAttribute, OnlyAttributeRepliesToOurRequestCount) {
  const std::string attributes = "(x-ip-addr=192.0.2.20)";
  EXPECT_TRUE(SlpReplyNames(AttrReply(attributes), "192.0.2.20"));
  EXPECT_FALSE(SlpReplyNames(AttrReply(attributes), "192.0.2.2"));
  EXPECT_FALSE(SlpReplyNames(AttrReply(attributes, 7, 0x31CD), "192.0.2.20"));
  EXPECT_FALSE(SlpReplyNames(AttrReply(attributes, 2), "192.0.2.20"));  // a service reply
  // Cut to 11 bytes, the datagram ends inside the XID, so even an empty address is not matched.
  EXPECT_FALSE(SlpReplyNames(AttrReply(attributes).substr(0, 11), ""));
  // A reply with no x-ip-addr= attribute names no address, not even the empty one.
  EXPECT_FALSE(SlpReplyNames(AttrReply("(printer-name=x)"), ""));
}

}  // namespace
}  // namespace aerobind
