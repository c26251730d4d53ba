// A NetworkTest on a fresh machine whose clock runs ten times as fast, with
// Windows Sockets started for the test's thread.
#pragma once

#include <gtest/gtest.h>

#include "platform/net/testing/test_hosts.h"
#include "platform/net/winsock.h"
#include "platform/testing/temp_machine.h"

namespace korla::testing {

class WinsockNetworkTest : public NetworkTest {
 protected:
  explicit WinsockNetworkTest(int printers = 1) : NetworkTest(printers) {}
  void SetUp() override {
    NetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0);
  }
  void TearDown() override {
    WSACleanup();
    NetworkTest::TearDown();
  }

  static machine::Facts QuickClock() {
    machine::Facts facts;
    facts.timeScale = 0.1;
    return facts;
  }

  TempMachine machine_{QuickClock()};
  WSADATA data_;
};

}  // namespace korla::testing
