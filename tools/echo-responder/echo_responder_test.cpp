// The responder turns the kernel's echo answers off only inside a test host,
// and puts them back as they were when it ends.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/net/testing/test_hosts.h"
#include "tools/testing/tool_process.h"

namespace {

// KORLA_BIN_DIR is the build's binary folder; the responder is started from there both on the real
// host and inside printer1.
constexpr const char* kResponder = KORLA_BIN_DIR "/korla-echo-responder";
constexpr const char* kIgnoreEchoes = "/proc/sys/net/ipv4/icmp_echo_ignore_all";

// Reads the setting as this test process's own namespace sees it. An unreadable file gives an
// empty string, which the first test rejects.
std::string OwnSetting() {
  std::string value;
  std::ifstream(kIgnoreEchoes) >> value;
  return value;
}

TEST(EchoResponderOutsideTestHosts, RefusesAndLeavesTheSystemsSettingAlone) {
  ASSERT_EQ(::geteuid(), 0u) << "the responder's raw socket needs root; these tests run in CI";
  const std::string before = OwnSetting();
  ASSERT_FALSE(before.empty());
  korla::testing::RunningTool responder({kResponder});
  ASSERT_TRUE(responder.started());
  const std::string line = responder.ReadLine();
  const int status = responder.Stop();
  const std::string after = OwnSetting();
  // Restores the setting before the expectations are checked, so a responder that wrongly switched
  // echo answers off does not leave the real network that way.
  if (after != before) std::ofstream(kIgnoreEchoes) << before << "\n";  // not to leave the system without pings
  EXPECT_NE(line, "ready");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(after, before);
}

class EchoResponderInTestHost : public korla::testing::NetworkTest {
 protected:
  // The setting in printer1, as a program there reads it.
  std::string PrinterSetting() {
    // A cat started inside printer1 reads the file there, because this test process would only see
    // its own namespace's setting.
    const pid_t cat = hosts().Start("printer1", {"/bin/cat", kIgnoreEchoes}, false);
    const std::string value = hosts().ReadLine(cat);
    EXPECT_EQ(hosts().Wait(cat), 0);
    return value;
  }
  void SetPrinterSetting(const std::string& value) {
    ASSERT_EQ(hosts().Run("printer1", {"/bin/sh", "-c", "echo " + value + " > " + kIgnoreEchoes}), 0);
  }
};

TEST_F(EchoResponderInTestHost, PutsTheSettingBackWhenASignalEndsIt) {
  struct Case {
    int signal;
    const char* original;
  };
  // Every ending signal is tried with the setting at 0, and SIGTERM once more with 1. This tells
  // putting back the original apart from always writing 0.
  const Case cases[] = {{SIGTERM, "0"}, {SIGINT, "0"}, {SIGHUP, "0"}, {SIGQUIT, "0"}, {SIGTERM, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << ", setting " << c.original);
    SetPrinterSetting(c.original);
    const pid_t responder = hosts().Start("printer1", {kResponder});
    ASSERT_GT(responder, 0);
    EXPECT_EQ(PrinterSetting(), "1");
    ASSERT_EQ(::kill(responder, c.signal), 0);
    // Exit status 0 is what Serve returns once the signal descriptor becomes readable.
    EXPECT_EQ(hosts().Wait(responder), 0);
    EXPECT_EQ(PrinterSetting(), c.original);
  }
}

}  // namespace
