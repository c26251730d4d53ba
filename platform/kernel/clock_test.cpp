#include "platform/kernel/clock.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_machine.h"

namespace {
korla::machine::Facts FastClock() {
  korla::machine::Facts facts;
  facts.timeScale = 0.001;
  return facts;
}
}  // namespace

TEST(Clock, SleepAndTicksFollowTheMachineTimeScale) {
  korla::testing::TempMachine machine(FastClock());
  const auto hostStart = std::chrono::steady_clock::now();
  const ULONGLONG start = GetTickCount64();
  Sleep(60'000);  // a machine minute: 60 ms of host time
  const ULONGLONG elapsed = GetTickCount64() - start;
  const auto hostElapsed = std::chrono::steady_clock::now() - hostStart;
  EXPECT_GE(elapsed, 60'000u);
  // Far below a real minute, however loaded the host is.
  EXPECT_LT(hostElapsed, std::chrono::seconds(30));
  EXPECT_EQ(korla::clock::ToHost(1000), std::chrono::milliseconds(1));
  EXPECT_EQ(korla::clock::Deadline(INFINITE), std::chrono::steady_clock::time_point::max());
}
