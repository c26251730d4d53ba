// Flipwise.exe as a real process, driven from this one as a person (or the
// driver) would: its language, its animation, a second start, its close
// message, dragging, and the starts that end before anything shows.
#include <gtest/gtest.h>

#include "Flipwise/guide_test_support.h"
#include "platform/user/picture_test_support.h"

namespace flipwise::testing {
namespace {

namespace automation = korla::automation;
using korla::user::testing::LooksAsExpected;

constexpr UINT kGuideClose = WM_USER + 120;

class GuideTest : public ::testing::Test {
 protected:
  GuideTest() { InstallGuide(); }

  static std::u16string Text(HWND guide, int id) {
    const auto control = automation::ReadControl(guide, id);
    return control ? control->text : u"<none>";
  }
  static bool IsOpen(HWND guide) {
    for (const auto& window : GuideWindows())
      if (window.handle == guide) return true;
    return false;
  }

  korla::testing::TempMachine machine_;
};

TEST_F(GuideTest, EnglishGuideAnimatesItsFramesFromEachPaint) {
  machine_.SetFacts(FramesOnPostedTicks());
  SetLanguage(u"English");
  GuideProcess process(kDriverName);
  HWND guide = WaitForGuide();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetPropW(guide, u"Duplex")), 100u);
  EXPECT_EQ(Text(guide, 1004), u"Manual two-sided printing");
  EXPECT_EQ(Text(guide, 1000), u"Close");
  EXPECT_EQ(GuideWindows().at(0).text, u"Two-sided printing guide");
  // Pictured as soon as it shows, before any tick: frame 1 in the picture control.
  EXPECT_TRUE(LooksAsExpected(guide, machine_.root(), "english-frame1.png"));

  // Each picture is a repaint: frame 1 is painted and the frames start over,
  // so the ones set on the next ticks run 2, 3, 1.
  ASSERT_TRUE(RestartFrames(guide, machine_.root()));
  ASSERT_TRUE(AdvanceFrames(guide, 1));
  EXPECT_TRUE(LooksAsExpected(guide, machine_.root(), "english-frame2.png"));
  ASSERT_TRUE(AdvanceFrames(guide, 1));
  EXPECT_TRUE(LooksAsExpected(guide, machine_.root(), "english-frame2.png"));
  ASSERT_TRUE(AdvanceFrames(guide, 2));
  EXPECT_TRUE(LooksAsExpected(guide, machine_.root(), "english-frame3.png"));
  ASSERT_TRUE(AdvanceFrames(guide, 3));
  EXPECT_TRUE(LooksAsExpected(guide, machine_.root(), "english-frame1.png"));

  ASSERT_TRUE(automation::Click(guide, 1000));
  EXPECT_EQ(process.WaitForEnd(), 0);
}

TEST_F(GuideTest, HebrewGuideIsMirroredWithTheOtherPictureSet) {
  machine_.SetFacts(FramesOnPostedTicks());
  SetLanguage(u"Hebrew", u"Office Laser 9000");
  GuideProcess process(u"Office Laser 9000");
  HWND guide = WaitForGuide();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(Text(guide, 1000), u"סגור");
  ASSERT_TRUE(RestartFrames(guide, machine_.root()));
  ASSERT_TRUE(AdvanceFrames(guide, 1));
  EXPECT_TRUE(LooksAsExpected(guide, machine_.root(), "hebrew-frame8.png"));
}

// Chinese guidance has no spaces: its lines break between characters, so
// the whole text shows within its box as the English does.
TEST_F(GuideTest, ChineseGuideWrapsItsTextWithinItsBox) {
  machine_.SetFacts(FramesOnPostedTicks());
  SetLanguage(u"Simplified_Chinese");
  GuideProcess process(kDriverName);
  HWND guide = WaitForGuide();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(Text(guide, 1000), u"\u5173\u95ED");  // 关闭
  ASSERT_TRUE(RestartFrames(guide, machine_.root()));
  ASSERT_TRUE(AdvanceFrames(guide, 1));
  EXPECT_TRUE(LooksAsExpected(guide, machine_.root(), "chinese-frame2.png"));
}

TEST_F(GuideTest, ASecondStartRaisesTheFirstAndEnds) {
  GuideProcess first(kDriverName);
  HWND guide = WaitForGuide();
  ASSERT_NE(guide, nullptr);
  ShowWindow(guide, SW_MINIMIZE);
  ASSERT_TRUE(automation::WaitFor([&] { return IsIconic(guide); }));

  GuideProcess second(kDriverName);
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.WaitForEnd(), 0);
  EXPECT_TRUE(automation::WaitFor([&] { return !IsIconic(guide); }));
  const auto guides = GuideWindows();
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_EQ(guides[0].handle, guide);
}

TEST_F(GuideTest, OnlyAPostedCloseMessageClosesIt) {
  for (const bool toButton : {false, true}) {
    SCOPED_TRACE(toButton ? "to button 1000" : "to the dialog");
    GuideProcess process(kDriverName);
    HWND guide = WaitForGuide();
    ASSERT_NE(guide, nullptr);
    HWND target = toButton ? automation::ReadControl(guide, 1000)->handle : guide;

    SendMessageW(target, kGuideClose, 0, 0);
    ASSERT_TRUE(automation::Settle(guide));
    EXPECT_TRUE(IsOpen(guide));

    ASSERT_TRUE(PostMessageW(target, kGuideClose, 0, 0));
    EXPECT_EQ(process.WaitForEnd(), 0);
    EXPECT_FALSE(IsOpen(guide));
  }
}

TEST_F(GuideTest, TheBodyIsItsCaption) {
  GuideProcess process(kDriverName);
  HWND guide = WaitForGuide();
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(SetWindowPos(guide, nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  ASSERT_TRUE(automation::SavePicture(guide, machine_.root() / "size.png"));
  const auto size = korla::user::testing::ReadPicture(machine_.root() / "size.png");
  ASSERT_GT(size.width, 100);
  const auto hit = [&](LONG x, LONG y) { return SendMessageW(guide, WM_NCHITTEST, 0, MAKELONG(x, y)); };
  EXPECT_EQ(hit(100 + 30, 80 + size.height - 30), HTCAPTION);  // on the background
  EXPECT_NE(hit(100 + size.width + 20, 80 + size.height + 10), HTCAPTION);  // beside the window

  // Dragged by its body, it follows the pointer.
  ASSERT_TRUE(automation::Drag(guide, POINT{20, 100}, POINT{60, 130}));
  EXPECT_EQ(hit(100 + size.width + 20, 80 + size.height + 10), HTCAPTION);
}

// Nothing to show: no English module, or no driver name.
TEST_F(GuideTest, EndsWithoutShowingWhenItCannotGuide) {
  struct Case {
    const char* what;
    std::u16string arguments;
    bool removeEnglish;
  };
  const Case cases[] = {{"empty command line", u"", false}, {"no English module", kDriverName, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.removeEnglish) std::filesystem::remove(machine_.Host(std::u16string(kGuideFolder) + u"\\KVT30enus.dll"));
    SetLanguage(u"English");
    GuideProcess process(c.arguments);
    EXPECT_EQ(process.WaitForEnd(), 0);
    for (const auto& window : GuideWindows()) EXPECT_FALSE(window.visible);
  }
}

// The driver name is outside text; it names a registry key and nothing else.
TEST_F(GuideTest, OddDriverNamesRunClean) {
  const std::u16string names[] = {u"\"KORLA\" QX-T7730N \"Series", u"..\\..\\SYSTEM\\CurrentControlSet",
                                  u"a; rm -rf / | cat $(id) `x` > y & %PATH%", std::u16string(300, u'Q')};
  for (const auto& name : names) {
    GuideProcess process(name);
    HWND guide = WaitForGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(Text(guide, 1000), u"Close");
    ASSERT_TRUE(automation::Click(guide, 1000));
    EXPECT_EQ(process.WaitForEnd(), 0);
  }
}

}  // namespace
}  // namespace flipwise::testing
