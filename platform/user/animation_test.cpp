#include "platform/user/animation.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

class AnimationTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    machine::Facts facts;
    facts.timeScale = 0.01;
    machine_.SetFacts(facts);
  }
};

TEST_F(AnimationTest, AWindowSlidesInAfterItsTimeOnTheMachinesClock) {
  HWND window = MakeWindow(u"Status", WS_POPUP);
  HWND other = MakeWindow(u"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  TakeReceived();
  std::uint64_t start = clock::NowMs();
  EXPECT_TRUE(AnimateWindow(window, 200, AW_SLIDE | AW_VER_NEGATIVE));
  EXPECT_GE(clock::NowMs() - start, 200u);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(ReceivedOf(window, {WM_SHOWWINDOW}), std::vector<UINT>{WM_SHOWWINDOW});
  EXPECT_EQ(GetActiveWindow(), other) << "shown without activation";

  SetLastError(0);
  EXPECT_FALSE(AnimateWindow(window, 200, AW_SLIDE | AW_VER_NEGATIVE)) << "already shown";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(AnimateWindow(window, 100, AW_HIDE | AW_BLEND));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(AnimateWindow(window, 100, AW_HIDE | AW_BLEND)) << "already hidden";
  EXPECT_TRUE(AnimateWindow(window, 0, AW_CENTER | AW_ACTIVATE));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetActiveWindow(), window);
  DestroyWindow(other);
  DestroyWindow(window);
}

TEST_F(AnimationTest, FlagsThatContradictOrMissADirectionAreRefused) {
  HWND window = MakeWindow(u"Status", WS_POPUP);
  HWND child = MakeWindow(u"", WS_CHILD, window, 5);
  struct Case {
    HWND window;
    DWORD flags;
  } refused[] = {
      {window, AW_SLIDE},  // no direction
      {window, 0},         // a roll without a direction
      {window, AW_SLIDE | AW_HOR_POSITIVE | AW_HOR_NEGATIVE},
      {window, AW_VER_POSITIVE | AW_VER_NEGATIVE},
      {window, AW_BLEND | AW_ACTIVATE | AW_HIDE},
      {child, AW_BLEND},  // fading is for top-level windows
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.flags);
    SetLastError(0);
    EXPECT_FALSE(AnimateWindow(c.window, 10, c.flags));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetWindowLongW(c.window, GWL_STYLE) & WS_VISIBLE);
  }
  EXPECT_TRUE(AnimateWindow(child, 10, AW_SLIDE | AW_HOR_POSITIVE | AW_VER_NEGATIVE)) << "a diagonal slide";

  // A window of another thread: refused, and Windows leaves no error.
  std::promise<HWND> made;
  std::promise<void> done;
  std::thread owner([&] {
    HWND theirs = MakeWindow(u"Theirs", WS_POPUP);
    made.set_value(theirs);
    done.get_future().wait();
    DestroyWindow(theirs);
  });
  HWND theirs = made.get_future().get();
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(AnimateWindow(theirs, 10, AW_BLEND));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  done.set_value();
  owner.join();
  EXPECT_FALSE(AnimateWindow(theirs, 10, AW_BLEND));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  DestroyWindow(window);
}

TEST_F(AnimationTest, TheCaptionFliesBetweenTwoRectangles) {
  HWND window = MakeWindow(u"Monitor", WS_OVERLAPPEDWINDOW);
  RECT from{10, 10, 300, 200}, to{1800, 1050, 1900, 1080};
  TakeCaptionFlights();
  EXPECT_TRUE(DrawAnimatedRects(window, IDANI_CAPTION, &from, &to));
  EXPECT_TRUE(DrawAnimatedRects(nullptr, IDANI_CAPTION, &to, &from)) << "no window: the whole screen";
  const auto flights = TakeCaptionFlights();
  ASSERT_EQ(flights.size(), 2u);
  EXPECT_EQ(flights[0].window, window);
  EXPECT_EQ(flights[0].from.left, 10);
  EXPECT_EQ(flights[0].to.bottom, 1080);
  EXPECT_EQ(flights[1].window, nullptr);
  EXPECT_EQ(flights[1].from.left, 1800);
  SetLastError(0);
  EXPECT_FALSE(DrawAnimatedRects(window, IDANI_CAPTION, nullptr, &to));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrawAnimatedRects(window, 7, &from, &to));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DestroyWindow(window);
  EXPECT_FALSE(DrawAnimatedRects(window, IDANI_CAPTION, &from, &to));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_TRUE(TakeCaptionFlights().empty()) << "refused flights are not drawn";
}

}  // namespace
}  // namespace korla::user::testing
