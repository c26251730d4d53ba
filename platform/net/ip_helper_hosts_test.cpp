// The IP helper tables of the test pc.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/net/iphlpapi.h"
#include "platform/net/testing/winsock_network_test.h"

namespace {

using korla::testing::TestHosts;

class IpHelperTest : public korla::testing::WinsockNetworkTest {
 protected:
  // Reads a table the Windows way: ask for the size, then read.
  template <class Table, class Read>
  std::vector<BYTE> ReadTable(Read read, DWORD* result) {
    ULONG size = 0;
    *result = read(nullptr, &size);
    if (*result != ERROR_INSUFFICIENT_BUFFER) return {};
    std::vector<BYTE> buffer(size);
    *result = read(reinterpret_cast<Table*>(buffer.data()), &size);
    return buffer;
  }
};

TEST_F(IpHelperTest, AddressTableListsThePcsAddressesInOrder) {
  DWORD result = 0;
  auto buffer = ReadTable<MIB_IPADDRTABLE>([](PMIB_IPADDRTABLE t, PULONG s) { return GetIpAddrTable(t, s, TRUE); }, &result);
  ASSERT_EQ(result, static_cast<DWORD>(NO_ERROR));
  const auto* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.data());
  ASSERT_EQ(table->dwNumEntries, 2u);
  const MIB_IPADDRROW* rows = table->table;
  EXPECT_EQ(rows[0].dwAddr, inet_addr("127.0.0.1"));
  EXPECT_EQ(rows[1].dwAddr, inet_addr(TestHosts::kPcAddress));
  EXPECT_EQ(rows[1].dwMask, inet_addr("255.255.255.0"));
  EXPECT_EQ(rows[1].dwIndex, hosts().PcInterfaceIndex());
}

TEST_F(IpHelperTest, TheMachinesNameGivesItsOwnAddressesNotTheHosts) {
  char name[64] = {};
  ASSERT_EQ(gethostname(name, sizeof name), 0);
  EXPECT_STREQ(name, "KORLA-PC");
  char small[8];
  EXPECT_EQ(gethostname(small, sizeof small), SOCKET_ERROR);  // "KORLA-PC" and its zero need 9
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

  for (const char* asked : {static_cast<const char*>(nullptr), "", "KORLA-PC", "korla-pc"}) {
    const hostent* entry = gethostbyname(asked);
    ASSERT_NE(entry, nullptr) << (asked ? asked : "null");
    EXPECT_STREQ(entry->h_name, "KORLA-PC");
    ASSERT_NE(entry->h_addr_list[0], nullptr);
    in_addr first;
    std::memcpy(&first, entry->h_addr_list[0], 4);
    EXPECT_EQ(first.S_un.S_addr, inet_addr(TestHosts::kPcAddress));  // loopback is left out
    EXPECT_EQ(entry->h_addr_list[1], nullptr);
  }
}

TEST_F(IpHelperTest, RouteTableHoldsTheDefaultGateway) {
  DWORD result = 0;
  auto buffer =
      ReadTable<MIB_IPFORWARDTABLE>([](PMIB_IPFORWARDTABLE t, PULONG s) { return GetIpForwardTable(t, s, FALSE); }, &result);
  ASSERT_EQ(result, static_cast<DWORD>(NO_ERROR));
  const auto* table = reinterpret_cast<const MIB_IPFORWARDTABLE*>(buffer.data());
  bool gateway = false, segment = false;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const auto& r = table->table[i];
    if (r.dwForwardDest == 0) gateway = r.dwForwardNextHop == inet_addr("192.0.2.254");
    if (r.dwForwardDest == inet_addr("192.0.2.0"))
      segment = r.dwForwardMask == inet_addr("255.255.255.0") && r.dwForwardType == MIB_IPROUTE_TYPE_DIRECT;
  }
  EXPECT_TRUE(gateway);
  EXPECT_TRUE(segment);
}

TEST_F(IpHelperTest, ArpTableShowsThePrinterOnceResolved) {
  ULONG size = sizeof(MIB_IPNETTABLE);
  MIB_IPNETTABLE empty;
  EXPECT_EQ(GetIpNetTable(&empty, &size, FALSE), static_cast<DWORD>(ERROR_NO_DATA));

  BYTE mac[8] = {};
  ULONG macLength = sizeof mac;
  ASSERT_EQ(SendARP(inet_addr(TestHosts::PrinterAddress(1).c_str()), 0, mac, &macLength), static_cast<DWORD>(NO_ERROR));
  ASSERT_EQ(macLength, 6u);

  size = sizeof(MIB_IPNETTABLE);  // room for one row: the printer needs more
  ASSERT_EQ(GetIpNetTable(&empty, &size, FALSE), static_cast<DWORD>(NO_ERROR));
  ASSERT_EQ(empty.dwNumEntries, 1u);
  const MIB_IPNETROW& row = empty.table[0];
  EXPECT_EQ(row.dwAddr, inet_addr(TestHosts::PrinterAddress(1).c_str()));
  EXPECT_EQ(row.dwPhysAddrLen, 6u);
  EXPECT_EQ(std::memcmp(row.bPhysAddr, mac, 6), 0);
  EXPECT_EQ(row.dwType, static_cast<DWORD>(MIB_IPNET_TYPE_DYNAMIC));
  EXPECT_EQ(row.dwIndex, hosts().PcInterfaceIndex());

  macLength = sizeof mac;
  EXPECT_EQ(SendARP(inet_addr(TestHosts::kNobodyAddress), 0, mac, &macLength), static_cast<DWORD>(ERROR_BAD_NET_NAME));
  EXPECT_EQ(macLength, 0u);
}

TEST_F(IpHelperTest, AdaptersListTheNetworkAdapterBeforeLoopback) {
  ULONG size = 0;
  ASSERT_EQ(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  std::vector<BYTE> buffer(size);
  auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
  ASSERT_EQ(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, adapters, &size), static_cast<ULONG>(NO_ERROR));

  EXPECT_EQ(std::u16string(adapters->FriendlyName), u"lan0");
  EXPECT_EQ(adapters->Flags & (IP_ADAPTER_IPV4_ENABLED | IP_ADAPTER_IPV6_ENABLED),
            static_cast<ULONG>(IP_ADAPTER_IPV4_ENABLED | IP_ADAPTER_IPV6_ENABLED));
  EXPECT_EQ(adapters->u.s.IfIndex, hosts().PcInterfaceIndex());
  EXPECT_EQ(adapters->PhysicalAddressLength, 6u);
  std::vector<std::string> texts;
  for (auto* a = adapters->FirstUnicastAddress; a; a = a->Next) {
    char text[64];
    DWORD length = sizeof text;
    ASSERT_EQ(WSAAddressToStringA(a->Address.lpSockaddr, static_cast<DWORD>(a->Address.iSockaddrLength), nullptr, text, &length), 0);
    texts.push_back(text);
  }
  const std::string scope = "%" + std::to_string(hosts().PcInterfaceIndex());
  EXPECT_EQ(texts, (std::vector<std::string>{"192.0.2.1", "2001:db8::1", "fe80::1" + scope}));
  const IP_ADAPTER_ADDRESSES* last = adapters;
  while (last->Next) last = last->Next;
  EXPECT_EQ(last->IfType, static_cast<IFTYPE>(IF_TYPE_SOFTWARE_LOOPBACK));

  size = static_cast<ULONG>(buffer.size());
  ASSERT_EQ(GetAdaptersAddresses(AF_INET, 0, nullptr, adapters, &size), static_cast<ULONG>(NO_ERROR));
  ASSERT_NE(adapters->FirstUnicastAddress, nullptr);
  EXPECT_EQ(adapters->FirstUnicastAddress->Address.lpSockaddr->sa_family, AF_INET);
  EXPECT_EQ(adapters->FirstUnicastAddress->Next, nullptr);
}

}  // namespace
