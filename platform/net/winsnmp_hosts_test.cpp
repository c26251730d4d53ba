// WinSNMP against a real snmpd and against a misbehaving agent on a test printer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/net/winsnmp.h"
#include "platform/net/winsock.h"
#include "platform/net/testing/test_hosts.h"

namespace {

using korla::testing::TestHosts;

constexpr const char* kDeviceIdOid = "1.3.6.1.4.1.11.2.3.9.4.2.1.1.3.11.0";
constexpr const char* kDeviceId = "MFG:KORLA;MDL:QX-T7730N Series;";
constexpr const char* kCommunity = "marrow";

struct Notice {
  std::mutex mutex;
  std::condition_variable cv;
  int calls = 0;
};

SNMPAPI_STATUS CALLBACK OnNotify(HSNMP_SESSION, HWND, UINT, WPARAM, LPARAM, LPVOID data) {
  auto* notice = static_cast<Notice*>(data);
  std::lock_guard lock(notice->mutex);
  ++notice->calls;
  notice->cv.notify_all();
  return SNMPAPI_SUCCESS;
}

struct Answer {
  bool received = false;
  SNMPAPI_STATUS error = 0;  // SnmpGetLastError after a failed SnmpRecvMsg
  smiINT type = 0;
  smiINT32 requestId = 0, sentRequestId = 0;
  std::string value;
};

// One GET of one OID the way the port wizard asks: a session with a callback,
// untranslated v2 entities, the community as context, sent from the pc's
// address; waits at most `wait` for the callback.
Answer Get(const std::string& community, const std::string& oidText, std::chrono::milliseconds wait) {
  Answer answer;
  Notice notice;
  EXPECT_EQ(SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr), static_cast<SNMPAPI_STATUS>(SNMPAPI_SUCCESS));
  HSNMP_SESSION session = SnmpCreateSession(nullptr, 0, OnNotify, &notice);
  EXPECT_NE(session, nullptr);
  EXPECT_EQ(SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V2), static_cast<SNMPAPI_STATUS>(SNMPAPI_SUCCESS));
  smiOCTETS octets{static_cast<smiUINT32>(community.size()), reinterpret_cast<smiLPBYTE>(const_cast<char*>(community.data()))};
  HSNMP_CONTEXT context = SnmpStrToContext(session, &octets);
  HSNMP_ENTITY agent = SnmpStrToEntity(session, TestHosts::PrinterAddress(1).c_str());
  HSNMP_ENTITY local = SnmpStrToEntity(session, TestHosts::kPcAddress);
  HSNMP_VBL list = SnmpCreateVbl(session, nullptr, nullptr);
  smiOID oid{};
  EXPECT_GT(SnmpStrToOid(oidText.c_str(), &oid), 0u);
  EXPECT_EQ(SnmpSetVb(list, 0, &oid, nullptr), 1u);
  HSNMP_PDU request = SnmpCreatePdu(session, SNMP_PDU_GET, 0, 0, 0, list);
  SnmpGetPduData(request, nullptr, &answer.sentRequestId, nullptr, nullptr, nullptr);
  EXPECT_EQ(SnmpSendMsg(session, local, agent, context, request), static_cast<SNMPAPI_STATUS>(SNMPAPI_SUCCESS));
  {
    std::unique_lock lock(notice.mutex);
    notice.cv.wait_for(lock, wait, [&] { return notice.calls > 0; });
  }
  HSNMP_PDU reply = nullptr;
  HSNMP_ENTITY from = nullptr, to = nullptr;
  HSNMP_CONTEXT replyContext = nullptr;
  if (SnmpRecvMsg(session, &from, &to, &replyContext, &reply) == SNMPAPI_SUCCESS) {
    answer.received = true;
    HSNMP_VBL values = nullptr;
    EXPECT_EQ(SnmpGetPduData(reply, &answer.type, &answer.requestId, nullptr, nullptr, &values),
              static_cast<SNMPAPI_STATUS>(SNMPAPI_SUCCESS));
    smiOID name{};
    smiVALUE value{};
    if (SnmpGetVb(values, 1, &name, &value) == SNMPAPI_SUCCESS && value.syntax == SNMP_SYNTAX_OCTETS) {
      answer.value.assign(reinterpret_cast<const char*>(value.value.string.ptr), value.value.string.len);
      SnmpFreeDescriptor(SNMP_SYNTAX_OCTETS, &value.value.string);
    }
    SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOCTETS>(&name));
    SnmpFreeVbl(values);
    SnmpFreePdu(reply);
  } else {
    answer.error = SnmpGetLastError(session);
  }
  SnmpFreeDescriptor(SNMP_SYNTAX_OID, reinterpret_cast<smiLPOCTETS>(&oid));
  SnmpFreePdu(request);
  SnmpFreeVbl(list);
  EXPECT_EQ(SnmpClose(session), static_cast<SNMPAPI_STATUS>(SNMPAPI_SUCCESS));
  EXPECT_EQ(SnmpCleanup(), static_cast<SNMPAPI_STATUS>(SNMPAPI_SUCCESS));
  return answer;
}

class WinSnmpTest : public korla::testing::NetworkTest {
 protected:
  bool StartAgent(std::vector<std::string> options) {
    options.insert(options.begin(), KORLA_BIN_DIR "/korla-snmp-agent");
    return hosts().Start("printer1", options) > 0;
  }
};

TEST_F(WinSnmpTest, ReadsTheDeviceIdFromSnmpdWithTheRightCommunity) {
  ASSERT_TRUE(StartAgent({"--community", kCommunity, "--device-id", kDeviceId}));
  const Answer answer = Get(kCommunity, kDeviceIdOid, std::chrono::seconds(10));
  ASSERT_TRUE(answer.received);
  EXPECT_EQ(answer.type, SNMP_PDU_RESPONSE);
  EXPECT_EQ(answer.requestId, answer.sentRequestId);
  EXPECT_EQ(answer.value, kDeviceId);
}

TEST_F(WinSnmpTest, ThePrinterLikeAgentServesTheDeviceIdToo) {
  ASSERT_TRUE(StartAgent({"--long-lengths", "--community", kCommunity, "--device-id", kDeviceId}));
  const Answer answer = Get(kCommunity, kDeviceIdOid, std::chrono::seconds(10));
  ASSERT_TRUE(answer.received);
  EXPECT_EQ(answer.value, kDeviceId);
}

TEST_F(WinSnmpTest, AWrongCommunityGetsNoAnswer) {
  ASSERT_TRUE(StartAgent({"--community", kCommunity}));
  const Answer answer = Get("public", kDeviceIdOid, std::chrono::milliseconds(500));
  EXPECT_FALSE(answer.received);
  EXPECT_EQ(answer.error, static_cast<SNMPAPI_STATUS>(SNMPAPI_NOOP));
}

TEST_F(WinSnmpTest, RepliesNoRealAgentSendsAreRefused) {
  for (const char* mode : {"silent", "truncated", "bad-length", "wrong-request-id", "wrong-community", "wrong-port"}) {
    const pid_t agent = hosts().Start("printer1", {KORLA_BIN_DIR "/korla-snmp-agent", "--malformed", mode, "--community", kCommunity});
    ASSERT_GT(agent, 0) << mode;
    const Answer answer = Get(kCommunity, kDeviceIdOid, std::chrono::milliseconds(300));
    EXPECT_FALSE(answer.received) << mode;
    EXPECT_EQ(answer.error, static_cast<SNMPAPI_STATUS>(SNMPAPI_NOOP)) << mode;
    hosts().Stop(agent);
  }
}

TEST_F(WinSnmpTest, AnOversizedButWellFormedReplyIsReadWhole) {
  ASSERT_TRUE(StartAgent({"--malformed", "oversized", "--community", kCommunity}));
  const Answer answer = Get(kCommunity, kDeviceIdOid, std::chrono::seconds(10));
  ASSERT_TRUE(answer.received);
  EXPECT_EQ(answer.value, std::string(60000, 'X'));
}

TEST_F(WinSnmpTest, ThePrinterLikeAgentAnswersWithLongFormLengths) {
  ASSERT_TRUE(StartAgent({"--long-lengths", "--community", kCommunity, "--sys-object-id", ".1.3.6.1.4.1.99999.7.1"}));
  // An SNMPv1 GetRequest of sysObjectID.0 with the community "marrow".
  const unsigned char request[] = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'm',  'a',  'r',  'r',  'o',  'w',  0xA0,
                                   0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                                   0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in agent{};
  agent.sin_family = AF_INET;
  agent.sin_port = htons(161);
  agent.sin_addr.s_addr = inet_addr(TestHosts::PrinterAddress(1).c_str());
  ASSERT_EQ(sendto(s, reinterpret_cast<const char*>(request), sizeof request, 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent),
            40);
  const DWORD timeout = 10000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  unsigned char reply[1024];
  const int n = recv(s, reinterpret_cast<char*>(reply), sizeof reply, 0);
  ASSERT_GE(n, 57);
  EXPECT_EQ(reply[0], 0x30);
  EXPECT_EQ(reply[1], 0x82);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply) + 9, 6), "marrow");
  EXPECT_EQ(reply[15], 0xA2);
  EXPECT_EQ(reply[16], 0x82);
  EXPECT_EQ(reply[28], 0x30);
  EXPECT_EQ(reply[29], 0x82);
  EXPECT_EQ(reply[33], 0x82);
  const unsigned char sysObjectIdName[] = {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00};
  EXPECT_EQ(std::memcmp(reply + 36, sysObjectIdName, sizeof sysObjectIdName), 0);
  EXPECT_EQ(reply[46], 0x06);
  const unsigned char expectedStart[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x86, 0x8D, 0x1F, 0x07};  // 1.3.6.1.4.1.99999.7
  EXPECT_EQ(std::memcmp(reply + 48, expectedStart, sizeof expectedStart), 0);
  closesocket(s);
  WSACleanup();
}

}  // namespace
