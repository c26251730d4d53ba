#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/net/winsock.h"

namespace {

class AddressText : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0); }
  void TearDown() override { WSACleanup(); }

  // The address text WSAStringToAddressA gives back through WSAAddressToStringA,
  // or "refused" with the error.
  static std::string RoundTrip(const char* text, int family) {
    sockaddr_storage address{};
    INT length = sizeof address;
    std::string copy = text;
    if (WSAStringToAddressA(copy.data(), family, nullptr, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return "refused " + std::to_string(WSAGetLastError());
    char out[64] = {};
    DWORD outLength = sizeof out;
    EXPECT_EQ(WSAAddressToStringA(reinterpret_cast<sockaddr*>(&address), static_cast<DWORD>(length), nullptr, out, &outLength), 0);
    EXPECT_EQ(outLength, std::strlen(out) + 1);
    return out;
  }

  WSADATA data_;
};

struct Case {
  const char* text;
  int family;
  const char* expected;
};

TEST_F(AddressText, ParsesWhatWindowsAcceptsAndRefusesTheRest) {
  const std::string refused = "refused " + std::to_string(WSAEINVAL);
  const Case cases[] = {
      {"192.0.2.1", AF_INET, "192.0.2.1"},
      {"192.0.2.1:8080", AF_INET, "192.0.2.1:8080"},
      {"0xC0.0.2.1", AF_INET, "192.0.2.1"},
      {"0300.0.2.1", AF_INET, "192.0.2.1"},
      {"192.168.001.010", AF_INET, "192.168.1.8"},  // leading zeros read as octal
      {"1.2.3", AF_INET, "1.2.0.3"},
      {"1.2.65535", AF_INET, "1.2.255.255"},
      {"3221225985", AF_INET, "192.0.2.1"},
      {"1.2.3.4.5", AF_INET, nullptr},
      {"256.1.1.1", AF_INET, nullptr},
      {"1.2.3.256", AF_INET, nullptr},
      {"1.2.65536", AF_INET, nullptr},
      {"08.1.1.1", AF_INET, nullptr},
      {"1..2.3", AF_INET, nullptr},
      {"", AF_INET, nullptr},
      {" 1.2.3.4", AF_INET, nullptr},
      {"1.2.3.4:", AF_INET, nullptr},
      {"1.2.3.4:65536", AF_INET, nullptr},
      {"2001:db8::1", AF_INET, nullptr},
      {"2001:db8::1", AF_INET6, "2001:db8::1"},
      {"[2001:db8::1]:427", AF_INET6, "[2001:db8::1]:427"},
      {"[2001:db8::1]", AF_INET6, "2001:db8::1"},
      {"fe80::1%4", AF_INET6, "fe80::1%4"},
      {"[fe80::1%4]:80", AF_INET6, "[fe80::1%4]:80"},
      {"::ffff:192.0.2.1", AF_INET6, "::ffff:192.0.2.1"},
      {"1::2::3", AF_INET6, nullptr},
      {"fe80::1%eth0", AF_INET6, nullptr},
      {"[2001:db8::1", AF_INET6, nullptr},
      {"[2001:db8::1]:", AF_INET6, nullptr},
      {"[2001:db8::1]x", AF_INET6, nullptr},
      {"12345::1", AF_INET6, nullptr},
      {"192.0.2.1", AF_INET6, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundTrip(c.text, c.family), c.expected ? std::string(c.expected) : refused) << '"' << c.text << '"';
  }
}

TEST_F(AddressText, BufferSizesFollowTheWindowsProtocol) {
  char text[] = "fe80::1%7";
  sockaddr_in6 address{};
  INT length = sizeof(sockaddr_in);  // too small for IPv6
  EXPECT_EQ(WSAStringToAddressA(text, AF_INET6, nullptr, reinterpret_cast<sockaddr*>(&address), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(length, 28);
  ASSERT_EQ(WSAStringToAddressA(text, AF_INET6, nullptr, reinterpret_cast<sockaddr*>(&address), &length), 0);
  EXPECT_EQ(address.sin6_family, AF_INET6);
  EXPECT_EQ(address.sin6_scope_id, 7u);

  WCHAR out[8];
  DWORD outLength = 8;  // "fe80::1%7" needs 10 with its NUL
  EXPECT_EQ(WSAAddressToStringW(reinterpret_cast<sockaddr*>(&address), sizeof address, nullptr, out, &outLength), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(outLength, 10u);
  WCHAR wide[10];
  ASSERT_EQ(WSAAddressToStringW(reinterpret_cast<sockaddr*>(&address), sizeof address, nullptr, wide, &outLength), 0);
  EXPECT_EQ(std::u16string(wide), u"fe80::1%7");

  WCHAR wideText[] = u"[2001:db8::5]:9100";
  ASSERT_EQ(WSAStringToAddressW(wideText, AF_INET6, nullptr, reinterpret_cast<sockaddr*>(&address), &length), 0);
  EXPECT_EQ(ntohs(address.sin6_port), 9100);
}

TEST_F(AddressText, InetAddrAndInetNtoa) {
  EXPECT_EQ(inet_addr("192.0.2.1"), htonl(0xC0000201u));
  EXPECT_EQ(inet_addr("0x7f.1"), htonl(0x7F000001u));
  EXPECT_EQ(inet_addr("192.0.2.300"), INADDR_NONE);
  EXPECT_EQ(inet_addr(""), INADDR_NONE);
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
  in_addr a;
  a.s_addr = htonl(0xC6336407u);
  EXPECT_STREQ(inet_ntoa(a), "198.51.100.7");
}

TEST(Winsock, RefusesWorkBeforeStartup) {
  char text[] = "192.0.2.1";
  sockaddr_in address{};
  INT length = sizeof address;
  EXPECT_EQ(WSAStringToAddressA(text, AF_INET, nullptr, reinterpret_cast<sockaddr*>(&address), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

}  // namespace
