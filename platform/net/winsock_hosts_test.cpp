// Windows Sockets between test hosts: broadcast and link-local multicast.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/testing/winsock_network_test.h"

namespace {

using korla::testing::TestHosts;

// An SLPv2 Attribute Request for service:printer:raw-tcp in scope DEFAULT.
const unsigned char kAttributeRequest[] = {
    0x02, 0x06, 0x00, 0x00, 0x38, 0x20, 0x00, 0x00, 0x00, 0x00, 0x31, 0xCC, 0x00, 0x02, 'e',  'n',  0x00, 0x00, 0x00,
    0x17, 's',  'e',  'r',  'v',  'i',  'c',  'e',  ':',  'p',  'r',  'i',  'n',  't',  'e',  'r',  ':',  'r',  'a',
    'w',  '-',  't',  'c',  'p',  0x00, 0x07, 'D',  'E',  'F',  'A',  'U',  'L',  'T',  0x00, 0x00, 0x00, 0x00};
static_assert(sizeof kAttributeRequest == 56);

class WinsockHostsTest : public korla::testing::WinsockNetworkTest {
 protected:
  WinsockHostsTest() : WinsockNetworkTest(2) {}
  void SetUp() override {
    WinsockNetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int n = 1; n <= 2; ++n) {
      ASSERT_GT(hosts().Start("printer" + std::to_string(n),
                              {KORLA_BIN_DIR "/korla-slp-responder", "--address", TestHosts::PrinterAddress(n), "--name",
                               "Printer " + std::to_string(n), "--device-id", "MFG:KORLA;MDL:QX-T7730N Series;"}),
                0);
    }
  }

  // The text of every datagram that arrives until the receive time-out, with
  // its sender.
  static std::vector<std::pair<std::string, std::string>> ReceiveAll(SOCKET s) {
    const DWORD timeout = 5000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::vector<std::pair<std::string, std::string>> replies;
    for (;;) {
      char buffer[1024];
      sockaddr_storage from{};
      int fromLength = sizeof from;
      const int n = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n <= 0) break;
      char text[64] = {};
      DWORD textLength = sizeof text;
      WSAAddressToStringA(reinterpret_cast<sockaddr*>(&from), static_cast<DWORD>(fromLength), nullptr, text, &textLength);
      replies.emplace_back(text, std::string(buffer, static_cast<std::size_t>(n)));
    }
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    return replies;
  }
};

TEST_F(WinsockHostsTest, BroadcastFromALocalAddressReachesEveryPrinter) {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const BOOL on = TRUE;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = inet_addr(TestHosts::kPcAddress);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  sockaddr_in all{};
  all.sin_family = AF_INET;
  all.sin_port = htons(427);
  all.sin_addr.s_addr = INADDR_BROADCAST;
  ASSERT_EQ(sendto(s, reinterpret_cast<const char*>(kAttributeRequest), sizeof kAttributeRequest, 0,
                   reinterpret_cast<sockaddr*>(&all), sizeof all),
            56);
  auto replies = ReceiveAll(s);
  std::sort(replies.begin(), replies.end());
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].first, "192.0.2.20:427");
  EXPECT_NE(replies[0].second.find("(x-ip-addr=192.0.2.20)"), std::string::npos);
  EXPECT_EQ(replies[1].first, "192.0.2.21:427");
  EXPECT_NE(replies[1].second.find("(printer-name=Printer 2)"), std::string::npos);
  closesocket(s);
}

TEST_F(WinsockHostsTest, LinkLocalMulticastReachesEveryPrinter) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* group = nullptr;
  ASSERT_EQ(getaddrinfo("FF02::116", "427", &hints, &group), 0);
  SOCKET s = socket(group->ai_family, group->ai_socktype, group->ai_protocol);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(sendto(s, reinterpret_cast<const char*>(kAttributeRequest), sizeof kAttributeRequest, 0, group->ai_addr,
                   static_cast<int>(group->ai_addrlen)),
            56);
  freeaddrinfo(group);
  auto replies = ReceiveAll(s);
  std::sort(replies.begin(), replies.end());
  ASSERT_EQ(replies.size(), 2u);
  const std::string scope = "%" + std::to_string(hosts().PcInterfaceIndex()) + "]:427";
  EXPECT_EQ(replies[0].first, "[fe80::20" + scope);
  EXPECT_EQ(replies[1].first, "[fe80::21" + scope);
  EXPECT_NE(replies[1].second.find("(x-ip-addr=192.0.2.21)"), std::string::npos);
  closesocket(s);
}

TEST_F(WinsockHostsTest, UnicastToAnAbsentHostTimesOut) {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in nobody{};
  nobody.sin_family = AF_INET;
  nobody.sin_port = htons(427);
  nobody.sin_addr.s_addr = inet_addr(TestHosts::kNobodyAddress);
  sendto(s, reinterpret_cast<const char*>(kAttributeRequest), sizeof kAttributeRequest, 0,
         reinterpret_cast<sockaddr*>(&nobody), sizeof nobody);
  EXPECT_TRUE(ReceiveAll(s).empty());
  closesocket(s);
}

}  // namespace

namespace {

TEST_F(WinsockHostsTest, StreamSentToTheRawPortArrivesWholeAndGoesToTheReader) {
  const std::filesystem::path jobs = machine_.root() / "jobs";
  std::string stream;
  for (int i = 0; i < 20000; ++i) stream += static_cast<char>(i * 7);
  const std::filesystem::path expected = machine_.root() / "expected.prn";
  std::ofstream(expected, std::ios::binary) << stream;
  const pid_t port = hosts().Start("printer1", {KORLA_BIN_DIR "/korla-raw-port", "--out", jobs.string(), "--address", "::", "--reader",
                                                "/usr/bin/cmp", expected.string()});
  ASSERT_GT(port, 0);

  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in printer{};
  printer.sin_family = AF_INET;
  printer.sin_port = htons(9100);
  printer.sin_addr.s_addr = inet_addr(TestHosts::PrinterAddress(1).c_str());
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&printer), sizeof printer), 0);
  for (std::size_t sent = 0; sent < stream.size();) {
    const int n = send(s, stream.data() + sent, static_cast<int>(std::min<std::size_t>(stream.size() - sent, 4096)), 0);
    ASSERT_GT(n, 0);
    sent += static_cast<std::size_t>(n);
  }
  closesocket(s);
  const std::string job = (jobs / "job-1.prn").string();
  EXPECT_EQ(hosts().ReadLine(port), "job " + job + " 20000");
  EXPECT_EQ(hosts().ReadLine(port), "reader " + job + " 0");
}

}  // namespace

namespace {

// The SLP responder's reply sizes and the replies no real agent sends.
class SlpResponderTest : public korla::testing::WinsockNetworkTest {
 protected:
  struct Reply {
    int size = 0;  // or SOCKET_ERROR
    int error = 0;
    std::string bytes;
    USHORT port = 0;
  };
  // Starts a responder on printer 1 with these options and asks it once.
  Reply Ask(std::vector<std::string> options) {
    options.insert(options.begin(), {KORLA_BIN_DIR "/korla-slp-responder", "--address", TestHosts::PrinterAddress(1)});
    const pid_t responder = hosts().Start("printer1", options);
    EXPECT_GT(responder, 0);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in printer{};
    printer.sin_family = AF_INET;
    printer.sin_port = htons(427);
    printer.sin_addr.s_addr = inet_addr(TestHosts::PrinterAddress(1).c_str());
    sendto(s, reinterpret_cast<const char*>(kAttributeRequest), sizeof kAttributeRequest, 0,
           reinterpret_cast<sockaddr*>(&printer), sizeof printer);
    const DWORD timeout = 5000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    char buffer[1024];
    sockaddr_in from{};
    int fromLength = sizeof from;
    Reply reply;
    reply.size = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    reply.error = reply.size < 0 ? WSAGetLastError() : 0;
    if (reply.size > 0) reply.bytes.assign(buffer, static_cast<std::size_t>(reply.size));
    reply.port = ntohs(from.sin_port);
    closesocket(s);
    hosts().Stop(responder);
    return reply;
  }
};

TEST_F(SlpResponderTest, RepliesHaveTheSizeAskedFor) {
  for (int size : {99, 100}) {
    const Reply reply = Ask({"--device-id", "MFG:KORLA;MDL:QX-T7730N Series;", "--reply-size", std::to_string(size)});
    EXPECT_EQ(reply.size, size);
    EXPECT_NE(reply.bytes.find("MDL:QX-T7730N Series;"), std::string::npos);
  }
  const Reply verbatim = Ask({"--attributes", "(x-ip-addr=192.0.2.20"});
  ASSERT_GT(verbatim.size, 0);
  EXPECT_EQ(verbatim.bytes.substr(verbatim.bytes.size() - 22, 21), "(x-ip-addr=192.0.2.20");
}

TEST_F(SlpResponderTest, MalformedRepliesAreWhatTheyClaim) {
  const Reply truncated = Ask({"--malformed", "truncated"});
  ASSERT_GT(truncated.size, 5);
  const int claimed = static_cast<unsigned char>(truncated.bytes[3]) << 8 | static_cast<unsigned char>(truncated.bytes[4]);
  EXPECT_GT(claimed, truncated.size);

  const Reply wrongXid = Ask({"--malformed", "wrong-xid"});
  ASSERT_GT(wrongXid.size, 12);
  EXPECT_NE(wrongXid.bytes.substr(10, 2), "\x31\xCC");

  EXPECT_EQ(Ask({"--malformed", "wrong-port"}).port, 1427);

  const Reply oversized = Ask({"--malformed", "oversized"});
  EXPECT_EQ(oversized.size, SOCKET_ERROR);
  EXPECT_EQ(oversized.error, WSAEMSGSIZE);
}

}  // namespace
