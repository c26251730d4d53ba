// CPictureEx: GIF resources of the current resource module, refused when
// damaged or past the decoder's limits, stepped on the machine's clock by
// the kit's thread, which ends before the control's window goes.
#include "platform/mfc/picture_ex.h"

#include <gtest/gtest.h>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"

namespace {

namespace automation = korla::automation;

class PictureExTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    korla::machine::Facts facts;
    facts.timeScale = 0.1;
    machine_.SetFacts(facts);
    window_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_TRUE(picture_.SubclassWindow(window_));
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  // Waits on the machine's clock until the animation has shown `frames`
  // changes of frame.
  bool SeesFrameChanges(int frames) {
    std::size_t last = picture_.CurrentFrame();
    int seen = 0;
    return automation::WaitFor([&] {
      const std::size_t now = picture_.CurrentFrame();
      if (now != last) ++seen;
      last = now;
      return seen >= frames;
    });
  }

  HWND window_ = nullptr;
  CPictureEx picture_;
};

TEST_F(PictureExTest, StepsThroughItsFramesOnTheMachinesClock) {
  for (int id : {1, 2}) {  // the second asks for no delay at all and still takes its turns
    SCOPED_TRACE(id);
    ASSERT_TRUE(picture_.Load(MAKEINTRESOURCEW(id), u"GIF"));
    EXPECT_EQ(picture_.FrameCount(), 4u);
    EXPECT_EQ(picture_.CurrentFrame(), 0u);
    ASSERT_TRUE(picture_.Draw());
    EXPECT_TRUE(SeesFrameChanges(5));  // round the end and on
  }
  picture_.Stop();
  const std::size_t stopped = picture_.CurrentFrame();
  EXPECT_TRUE(automation::Settle(window_));
  EXPECT_EQ(picture_.CurrentFrame(), stopped);
}

TEST_F(PictureExTest, RefusesWhatItCannotShow) {
  const struct {
    int id;
    LPCWSTR type;
    const char* why;
  } cases[] = {{3, u"GIF", "damaged"}, {4, u"GIF", "more frames than the decoder takes"},
               {5, u"GIF", "not there under this type"}, {9, u"GIF", "not there"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(picture_.Load(MAKEINTRESOURCEW(1), u"GIF"));
    ASSERT_TRUE(picture_.Draw());
    EXPECT_FALSE(picture_.Load(MAKEINTRESOURCEW(c.id), c.type));
    EXPECT_EQ(picture_.FrameCount(), 0u);
    EXPECT_FALSE(picture_.Draw());
    EXPECT_FALSE(picture_.Animating());
  }
}

TEST_F(PictureExTest, TheAnimationEndsBeforeTheWindowGoes) {
  ASSERT_TRUE(picture_.Load(MAKEINTRESOURCEW(2), u"GIF"));
  ASSERT_TRUE(picture_.Draw());
  ASSERT_TRUE(picture_.Animating());
  DestroyWindow(window_);
  EXPECT_FALSE(picture_.Animating());
  // Drawing again needs a window.
  EXPECT_FALSE(picture_.Draw());
}

}  // namespace
