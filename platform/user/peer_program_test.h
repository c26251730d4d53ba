// Tests with a second program: the peer, one window of class KorlaPeer that
// ends its program with 7 when closed.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/message.h"

namespace korla::user::testing {

class PeerProgramTest : public korla::testing::MachineTest {
 protected:
  // Starts the peer program and waits for its window.
  HWND StartPeer() {
    pid_ = korla::testing::Spawn({USER_TEST_PEER});
    EXPECT_GT(pid_, 0);
    return korla::automation::WaitForWindow(u"KorlaPeer", u"Peer Window");
  }
  // Closes the peer's window: the program ends with 7.
  void ClosePeer(HWND peer) {
    EXPECT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
    EXPECT_EQ(korla::testing::Wait(std::exchange(pid_, -1)), 7);
  }
  int pid_ = -1;
};

}  // namespace korla::user::testing
