// ICMP echo between test hosts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/net/icmpapi.h"
#include "platform/net/testing/winsock_network_test.h"

namespace {

using korla::testing::TestHosts;

class IcmpTest : public korla::testing::WinsockNetworkTest {
 protected:
  sockaddr_in6 Ipv6(const std::string& text) {
    sockaddr_in6 address{};
    INT length = sizeof address;
    std::string copy = text;
    EXPECT_EQ(WSAStringToAddressA(copy.data(), AF_INET6, nullptr, reinterpret_cast<sockaddr*>(&address), &length), 0);
    return address;
  }
};

TEST_F(IcmpTest, PrinterAnswersAnIpv4Echo) {
  HANDLE icmp = IcmpCreateFile();
  char payload[4] = {'K', 'Q', 'X', 'T'};
  BYTE reply[324];
  const IPAddr printer = inet_addr(TestHosts::PrinterAddress(1).c_str());
  ASSERT_EQ(IcmpSendEcho2(icmp, nullptr, nullptr, nullptr, printer, payload, sizeof payload, nullptr, reply, sizeof reply, 5000), 1u);
  const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply);
  EXPECT_EQ(r->Status, static_cast<ULONG>(IP_SUCCESS));
  EXPECT_EQ(r->Address, printer);
  ASSERT_EQ(r->DataSize, 4);
  EXPECT_EQ(std::memcmp(r->Data, payload, 4), 0);
  EXPECT_EQ(r->Data, reply + sizeof(ICMP_ECHO_REPLY));
  EXPECT_TRUE(IcmpCloseHandle(icmp));
}

TEST_F(IcmpTest, AnAbsentHostTimesOut) {
  HANDLE icmp = IcmpCreateFile();
  char payload[4] = {};
  BYTE reply[324];
  EXPECT_EQ(IcmpSendEcho(icmp, inet_addr(TestHosts::kNobodyAddress), payload, sizeof payload, nullptr, reply, sizeof reply, 2000), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(IP_REQ_TIMED_OUT));
  EXPECT_EQ(reinterpret_cast<const ICMP_ECHO_REPLY*>(reply)->Status, static_cast<ULONG>(IP_REQ_TIMED_OUT));
  IcmpCloseHandle(icmp);
}

TEST_F(IcmpTest, ReplyBufferMustHoldReplyDataAndAnError) {
  HANDLE icmp = IcmpCreateFile();
  char payload[4] = {};
  BYTE reply[sizeof(ICMP_ECHO_REPLY) + 4 + 7];
  EXPECT_EQ(IcmpSendEcho(icmp, inet_addr(TestHosts::PrinterAddress(1).c_str()), payload, 4, nullptr, reply, sizeof reply, 1000), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(IP_BUF_TOO_SMALL));
  HANDLE icmp6 = Icmp6CreateFile();
  EXPECT_EQ(IcmpSendEcho(icmp6, 0, payload, 4, nullptr, reply, sizeof reply, 1000), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  IcmpCloseHandle(icmp);
  IcmpCloseHandle(icmp6);
}

TEST_F(IcmpTest, PrinterAnswersAnIpv6EchoOnItsLinkLocalAddress) {
  HANDLE icmp = Icmp6CreateFile();
  sockaddr_in6 source{};
  source.sin6_family = AF_INET6;
  sockaddr_in6 printer = Ipv6(TestHosts::PrinterLinkLocal(1) + "%" + std::to_string(hosts().PcInterfaceIndex()));
  IP_OPTION_INFORMATION options{};
  options.Ttl = 255;
  char payload[4] = {'p', 'i', 'n', 'g'};
  BYTE reply[292];
  ASSERT_EQ(Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source, &printer, payload, 4, &options, reply, sizeof reply, 5000), 1u);
  const auto* r = reinterpret_cast<const ICMPV6_ECHO_REPLY*>(reply);
  EXPECT_EQ(r->Status, static_cast<ULONG>(IP_SUCCESS));
  EXPECT_EQ(std::memcmp(r->Address.sin6_addr, &printer.sin6_addr, 16), 0);
  EXPECT_EQ(std::memcmp(r + 1, payload, 4), 0);

  // Without a scope id, a link-local address is in the default zone.
  sockaddr_in6 unscoped = Ipv6(TestHosts::PrinterLinkLocal(1));
  ASSERT_EQ(unscoped.sin6_scope_id, 0u);
  EXPECT_EQ(Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source, &unscoped, payload, 4, &options, reply, sizeof reply, 5000), 1u);

  sockaddr_in6 nobody = Ipv6("2001:db8::99");
  EXPECT_EQ(Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source, &nobody, payload, 4, &options, reply, sizeof reply, 2000), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(IP_REQ_TIMED_OUT));
  IcmpCloseHandle(icmp);
}

}  // namespace

namespace {

// An echo request on a raw socket, its reply caught by an overlapped receipt.
TEST_F(IcmpTest, RawSocketEchoSignalsAnOverlappedReceipt) {
  SOCKET s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  ASSERT_NE(s, INVALID_SOCKET);
  const int ttl = 128;
  ASSERT_EQ(setsockopt(s, IPPROTO_IP, IP_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl), 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  WSAEVENT event = WSACreateEvent();
  char buffer[1024];
  WSABUF piece{sizeof buffer, buffer};
  WSAOVERLAPPED overlapped{};
  overlapped.hEvent = event;
  DWORD flags = 0;
  ASSERT_EQ(WSARecvFrom(s, &piece, 1, nullptr, &flags, nullptr, nullptr, &overlapped, nullptr), SOCKET_ERROR);
  ASSERT_EQ(WSAGetLastError(), WSA_IO_PENDING);

  unsigned char request[40] = {8, 0, 0, 0, 0x12, 0x34, 0x00, 0x01};
  std::memset(request + 8, 0x45, 32);
  unsigned sum = 0;
  for (int i = 0; i < 40; i += 2) sum += static_cast<unsigned>(request[i] << 8 | request[i + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  request[2] = static_cast<unsigned char>(~sum >> 8);
  request[3] = static_cast<unsigned char>(~sum);
  sockaddr_in printer{};
  printer.sin_family = AF_INET;
  printer.sin_addr.s_addr = inet_addr(TestHosts::PrinterAddress(1).c_str());
  ASSERT_EQ(sendto(s, reinterpret_cast<char*>(request), 40, 0, reinterpret_cast<sockaddr*>(&printer), sizeof printer), 40);
  // The printer answers at once; the bound only guards against a hang, as the
  // receipt may be signalled late on a busy host.
  ASSERT_EQ(WaitForSingleObject(event, korla::clock::AtLeastHostMs(60000)), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD received = 0;
  ASSERT_TRUE(WSAGetOverlappedResult(s, &overlapped, &received, FALSE, &flags));
  EXPECT_EQ(received, 60u);  // IP header and the echoed 40 bytes
  EXPECT_EQ(static_cast<unsigned char>(buffer[20]), 0);  // echo reply
  EXPECT_EQ(closesocket(s), 0);
  WSACloseEvent(event);
}

}  // namespace
