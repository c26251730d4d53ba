#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/net/winsock.h"
#include "platform/testing/temp_machine.h"

namespace {

korla::machine::Facts FastClock() {
  korla::machine::Facts facts;
  facts.timeScale = 0.001;
  return facts;
}

// A started sockets library on a machine whose clock runs a thousand times fast.
class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0); }
  void TearDown() override { WSACleanup(); }

  static sockaddr_in Loopback(USHORT port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  // A UDP socket bound to a free loopback port, and that port.
  static SOCKET BoundUdp(USHORT* port) {
    for (USHORT p = 40000 + static_cast<USHORT>(::getpid() % 20000);; ++p) {
      SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
      const sockaddr_in a = Loopback(p);
      if (bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        *port = p;
        return s;
      }
      closesocket(s);
    }
  }

  korla::testing::TempMachine machine_{FastClock()};
  WSADATA data_;
};

TEST_F(WinsockTest, StartupReportsTheVersionGiven) {
  WSADATA older;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &older), 0);
  EXPECT_EQ(older.wVersion, MAKEWORD(2, 0));
  EXPECT_EQ(data_.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(data_.wHighVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(WinsockTest, DatagramsCarryTheSenderAndAreCutToTheBuffer) {
  USHORT port = 0;
  SOCKET receiver = BoundUdp(&port);
  SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(sender, INVALID_SOCKET);
  const sockaddr_in to = Loopback(port);
  ASSERT_EQ(sendto(sender, "hello printer", 13, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 13);

  char buffer[64] = {};
  sockaddr_in from{};
  int fromLength = sizeof from;
  ASSERT_EQ(recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 13);
  EXPECT_EQ(std::string(buffer, 13), "hello printer");
  EXPECT_EQ(fromLength, static_cast<int>(sizeof(sockaddr_in)));
  EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

  ASSERT_EQ(sendto(sender, "0123456789", 10, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 10);
  char small[4] = {};
  EXPECT_EQ(recv(receiver, small, sizeof small, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(std::string(small, 4), "0123");
  closesocket(sender);
  closesocket(receiver);
}

TEST_F(WinsockTest, ReceiveTimeOutRunsOnTheMachineClock) {
  USHORT port = 0;
  SOCKET s = BoundUdp(&port);
  const DWORD timeout = 5000;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout), 0);
  const ULONGLONG start = GetTickCount64();
  char buffer[16];
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  EXPECT_GE(GetTickCount64() - start, 5000u);
  closesocket(s);
}

TEST_F(WinsockTest, ErrorsAreWindowsNumbers) {
  EXPECT_EQ(closesocket(0x1234), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(socket(99, SOCK_DGRAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const int on = 1;
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<const char*>(&on), sizeof on), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
  const sockaddr_in a = Loopback(9);
  EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&a), 4), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  closesocket(s);
}

TEST_F(WinsockTest, GetAddrInfoResolvesNumericMulticast) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* result = nullptr;
  ASSERT_EQ(getaddrinfo("FF02::116", "427", &hints, &result), 0);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ai_family, AF_INET6);
  EXPECT_EQ(result->ai_socktype, SOCK_DGRAM);
  ASSERT_EQ(result->ai_addrlen, sizeof(sockaddr_in6));
  const auto* a = reinterpret_cast<const sockaddr_in6*>(result->ai_addr);
  EXPECT_EQ(ntohs(a->sin6_port), 427);
  EXPECT_EQ(a->sin6_addr.s6_addr[0], 0xFF);
  EXPECT_EQ(a->sin6_addr.s6_addr[15], 0x16);
  EXPECT_EQ(result->ai_next, nullptr);
  freeaddrinfo(result);

  EXPECT_EQ(getaddrinfo("not an address", "427", &hints, &result), WSAHOST_NOT_FOUND);
  EXPECT_EQ(result, nullptr);
}

TEST_F(WinsockTest, EnumProtocolsAsksForTheBufferSizeFirst) {
  DWORD length = 0;
  EXPECT_EQ(WSAEnumProtocolsW(nullptr, nullptr, &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
  ASSERT_GE(length, 2 * sizeof(WSAPROTOCOL_INFOW));
  std::vector<WSAPROTOCOL_INFOW> list(length / sizeof(WSAPROTOCOL_INFOW));
  const int count = WSAEnumProtocolsW(nullptr, list.data(), &length);
  ASSERT_EQ(count, static_cast<int>(list.size()));
  EXPECT_EQ(list[0].iAddressFamily, AF_INET);
  EXPECT_EQ(list[0].iProtocol, IPPROTO_TCP);
  INT udpOnly[] = {IPPROTO_UDP, 0};
  length = static_cast<DWORD>(list.size() * sizeof(WSAPROTOCOL_INFOW));
  const int udp = WSAEnumProtocolsW(udpOnly, list.data(), &length);
  ASSERT_GE(udp, 1);
  for (int i = 0; i < udp; ++i) EXPECT_EQ(list[i].iSocketType, SOCK_DGRAM);
}

}  // namespace

namespace {

TEST_F(WinsockTest, OverlappedReceiptCompletesWhenADatagramArrives) {
  USHORT port = 0;
  SOCKET receiver = BoundUdp(&port);
  WSAEVENT event = WSACreateEvent();
  char buffer[64] = {};
  WSABUF piece{sizeof buffer, buffer};
  sockaddr_in from{};
  INT fromLength = sizeof from;
  WSAOVERLAPPED overlapped{};
  overlapped.hEvent = event;
  DWORD flags = 0;
  ASSERT_EQ(WSARecvFrom(receiver, &piece, 1, nullptr, &flags, reinterpret_cast<sockaddr*>(&from), &fromLength, &overlapped, nullptr),
            SOCKET_ERROR);
  ASSERT_EQ(WSAGetLastError(), WSA_IO_PENDING);
  DWORD received = 0;
  EXPECT_FALSE(WSAGetOverlappedResult(receiver, &overlapped, &received, FALSE, &flags));
  EXPECT_EQ(WSAGetLastError(), WSA_IO_INCOMPLETE);

  SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const sockaddr_in to = Loopback(port);
  ASSERT_EQ(sendto(sender, "echo", 4, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 4);
  ASSERT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 60'000, FALSE), static_cast<DWORD>(WSA_WAIT_EVENT_0));
  ASSERT_TRUE(WSAGetOverlappedResult(receiver, &overlapped, &received, FALSE, &flags));
  EXPECT_EQ(received, 4u);
  EXPECT_EQ(std::string(buffer, 4), "echo");
  EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

  // A datagram already waiting completes the next receipt at once.
  WSAResetEvent(event);
  ASSERT_EQ(sendto(sender, "again", 5, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 5);
  ASSERT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE), static_cast<DWORD>(WSA_WAIT_TIMEOUT));
  const DWORD timeout = 60'000;
  setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  char peek[8];
  ASSERT_EQ(recv(receiver, peek, sizeof peek, MSG_PEEK), 5);  // the datagram is there
  ASSERT_EQ(WSARecvFrom(receiver, &piece, 1, &received, &flags, nullptr, nullptr, &overlapped, nullptr), 0);
  EXPECT_EQ(received, 5u);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  closesocket(sender);
  closesocket(receiver);
  WSACloseEvent(event);
}

TEST_F(WinsockTest, CancellingAPendingReceiptLeavesItsBufferAlone) {
  USHORT port = 0;
  SOCKET receiver = BoundUdp(&port);
  WSAEVENT event = WSACreateEvent();
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  WSABUF piece{sizeof buffer, buffer};
  WSAOVERLAPPED overlapped{};
  overlapped.hEvent = event;
  DWORD flags = 0;
  ASSERT_EQ(WSARecvFrom(receiver, &piece, 1, nullptr, &flags, nullptr, nullptr, &overlapped, nullptr), SOCKET_ERROR);
  ASSERT_EQ(WSAGetLastError(), WSA_IO_PENDING);
  ASSERT_TRUE(CancelIo(reinterpret_cast<HANDLE>(receiver)));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD received = 1;
  EXPECT_FALSE(WSAGetOverlappedResult(receiver, &overlapped, &received, TRUE, &flags));
  EXPECT_EQ(WSAGetLastError(), WSA_OPERATION_ABORTED);
  EXPECT_EQ(received, 0u);

  // Closing the socket cancels as well; a datagram sent afterwards lands nowhere.
  ASSERT_EQ(WSARecvFrom(receiver, &piece, 1, nullptr, &flags, nullptr, nullptr, &overlapped, nullptr), SOCKET_ERROR);
  ASSERT_EQ(closesocket(receiver), 0);
  SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const sockaddr_in to = Loopback(port);
  sendto(sender, "late", 4, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  closesocket(sender);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
  WSACloseEvent(event);
}

}  // namespace
