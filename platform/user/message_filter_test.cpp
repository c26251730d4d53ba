/*
 * Drives ChangeWindowMessageFilter and MessagesLetThrough together in this process on a test
 * machine: each change is published to the filter file and read back, adds and removals behave as
 * on a set, and a bad flag leaves the filter as it was.
 */
#include "platform/user/message_filter.h"

#include <gtest/gtest.h>

#include "platform/kernel/process.h"
#include "platform/testing/temp_machine.h"

namespace korla::user::testing {
namespace {

class MessageFilterTest : public korla::testing::MachineTest {};

TEST_F(MessageFilterTest, TheProcessesFilterKeepsWhatItLetThrough) {
  const DWORD self = GetCurrentProcessId();
  EXPECT_TRUE(MessagesLetThrough(self).empty());
  EXPECT_TRUE(ChangeWindowMessageFilter(WM_USER + 2, MSGFLT_ADD));
  EXPECT_TRUE(ChangeWindowMessageFilter(WM_USER + 27, MSGFLT_ADD));
  // Adding a message that is already in the filter keeps a single entry.
  EXPECT_TRUE(ChangeWindowMessageFilter(WM_USER + 2, MSGFLT_ADD));
  EXPECT_EQ(MessagesLetThrough(self), (std::vector<UINT>{WM_USER + 2, WM_USER + 27}));
  EXPECT_TRUE(ChangeWindowMessageFilter(WM_USER + 2, MSGFLT_REMOVE));
  EXPECT_EQ(MessagesLetThrough(self), (std::vector<UINT>{WM_USER + 27}));

  SetLastError(0);
  // Seven is neither MSGFLT_ADD nor MSGFLT_REMOVE, so the call fails before it touches or
  // republishes the filter.
  EXPECT_FALSE(ChangeWindowMessageFilter(WM_USER, 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MessagesLetThrough(self), (std::vector<UINT>{WM_USER + 27}));
  EXPECT_TRUE(MessagesLetThrough(self + 1).empty()) << "another process changed nothing";
  // The filter is a process-wide static, so the test empties it again for later tests in the same
  // process.
  EXPECT_TRUE(ChangeWindowMessageFilter(WM_USER + 27, MSGFLT_REMOVE));
}

}  // namespace
}  // namespace korla::user::testing
