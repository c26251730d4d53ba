// The small agent's answers: the values it serves, in one datagram at most.
#include "tools/snmp-agent/agent_reply.h"

#include <gtest/gtest.h>

#include "platform/net/snmp_codec.h"

namespace {

using korla::net::snmp::Message;
using korla::peers::AgentSettings;

const std::vector<std::uint32_t> kSysName = {1, 3, 6, 1, 2, 1, 1, 5, 0};

std::vector<std::uint8_t> Request(std::size_t objects, long version = 1) {
  Message request;
  request.version = version;
  request.community = korla::peers::kDefaultReadCommunity;
  request.requestId = 4242;
  request.varbinds.resize(objects);
  for (auto& vb : request.varbinds) vb.name = kSysName;
  return korla::net::snmp::Encode(request);
}

TEST(AgentReply, ARequestWhoseValuesWouldNotFitOneDatagramIsAnsweredTooBig) {
  struct Case {
    const char* mode;
    bool longLengths;
    std::size_t objects;
    std::int32_t errorStatus;
    std::size_t values;
  };
  const Case cases[] = {
      {"", false, 3, 0, 3},          {"", true, 3, 0, 3},           {"oversized", false, 1, 0, 1},
      {"oversized", false, 2, 1, 0}, {"oversized", true, 500, 1, 0}, {"error-status", false, 2, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.longLengths << " " << c.objects);
    AgentSettings settings;
    settings.sysName = "printer1";
    settings.malformed = c.mode;
    settings.longLengths = c.longLengths;
    const auto answer = korla::peers::AnswerRequest(Request(c.objects), settings);
    ASSERT_TRUE(answer);
    EXPECT_LE(answer->size(), korla::peers::kMaxDatagram);
    const auto reply = korla::net::snmp::Decode(*answer);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->requestId, 4242);
    EXPECT_EQ(reply->errorStatus, c.errorStatus);
    ASSERT_EQ(reply->varbinds.size(), c.values);
    if (c.values && c.errorStatus == 0) {
      EXPECT_EQ(reply->varbinds[0].value.bytes.size(), c.mode == std::string("oversized") ? 60000u : 8u);
    }
    if (c.longLengths) {
      EXPECT_EQ((*answer)[1], 0x82) << "the message's own length in the long form";
    }
  }
}

TEST(AgentReply, OnlyWellFormedRequestsOfItsCommunityAreAnswered) {
  AgentSettings settings;
  EXPECT_FALSE(korla::peers::AnswerRequest({}, settings));
  auto request = Request(1);
  request.resize(request.size() - 1);
  EXPECT_FALSE(korla::peers::AnswerRequest(request, settings));
  settings.community = "other";
  EXPECT_FALSE(korla::peers::AnswerRequest(Request(1), settings));
}

}  // namespace
