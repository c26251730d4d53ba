// The control gallery, a program of its own, driven from this process as a
// person would drive it: every kind of control is clicked, typed into,
// scrolled or chosen from, what the program heard is read from its event
// list, and its picture is compared with the expected one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/scroll_bar.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

class ControlGalleryTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    pid_ = korla::testing::Spawn({CONTROL_GALLERY});
    ASSERT_GT(pid_, 0);
    dialog_ = automation::WaitForWindow(WC_DIALOG, u"Control Gallery");
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    if (dialog_) automation::Click(dialog_, IDCANCEL);
    if (pid_ > 0) korla::testing::Wait(pid_);
  }

  automation::Control Read(int id) {
    auto control = automation::ReadControl(dialog_, id);
    EXPECT_TRUE(control) << id;
    return control.value_or(automation::Control{});
  }
  // The lines the program wrote into its event list since the last call.
  std::vector<std::u16string> NewEvents() {
    auto events = Read(1999).items;
    std::vector<std::u16string> fresh(events.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, events.size())), events.end());
    seen_ = events.size();
    return fresh;
  }
  bool ClickIn(int id, LONG x, LONG y) {
    RECT r = Read(id).rect;
    return automation::ClickAt(dialog_, POINT{r.left + x, r.top + y});
  }

  int pid_ = -1;
  HWND dialog_ = nullptr;
  std::size_t seen_ = 0;
};

using Events = std::vector<std::u16string>;

TEST_F(ControlGalleryTest, EveryControlIsDrivenAsAPersonWouldAndLooksAsExpected) {
  EXPECT_EQ(NewEvents(), (Events{u"copies 1"})) << "text set by the program tells its change too";
  EXPECT_TRUE(Read(1101).focused);

  // Buttons: push, bitmap, check boxes and radio buttons, automatic or left to the program, owner-drawn.
  // The first click takes the focus from the name.
  EXPECT_TRUE(automation::Click(dialog_, 1001));
  EXPECT_EQ(automation::ReadToolTip(dialog_, 1001), u"Pushes nothing");
  EXPECT_TRUE(automation::Check(dialog_, 1003, BST_CHECKED));
  EXPECT_TRUE(automation::Click(dialog_, 1004));
  EXPECT_EQ(Read(1004).check, static_cast<UINT>(BST_CHECKED)) << "the program checks a manual check box";
  EXPECT_TRUE(automation::Click(dialog_, 1006));
  EXPECT_EQ(Read(1005).check, static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(automation::Click(dialog_, 1009));
  EXPECT_EQ(Read(1009).check, static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(automation::Click(dialog_, 1007));
  EXPECT_TRUE(automation::Click(dialog_, 1008));
  EXPECT_NE(Read(1008).picture, nullptr);
  EXPECT_EQ(NewEvents(), (Events{u"name left", u"clicked 1001", u"manual check 1", u"radio 1006", u"manual radio", u"clicked 1007",
                                 u"clicked 1008"}));

  // Edits: the limit, the clipboard, a password that gives nothing away, undo, read-only, lines scrolled.
  EXPECT_TRUE(automation::Click(dialog_, 1101));
  EXPECT_TRUE(automation::Type(dialog_, u"Printer12"));
  EXPECT_EQ(Read(1101).text, u"Printer1");
  EXPECT_TRUE(automation::PressKey(dialog_, 'A', automation::kControl));
  EXPECT_TRUE(automation::PressKey(dialog_, 'C', automation::kControl));
  EXPECT_EQ(automation::ClipboardText(), u"Printer1");
  EXPECT_TRUE(automation::Click(dialog_, 1102));
  EXPECT_TRUE(automation::Type(dialog_, u"secret"));
  EXPECT_TRUE(automation::PressKey(dialog_, 'A', automation::kControl));
  EXPECT_TRUE(automation::PressKey(dialog_, 'C', automation::kControl));
  EXPECT_EQ(automation::ClipboardText(), u"Printer1") << "a password is never copied";
  EXPECT_TRUE(automation::PressKey(dialog_, 'V', automation::kControl));
  EXPECT_EQ(Read(1102).text, u"Printer1");
  EXPECT_TRUE(automation::PressKey(dialog_, 'Z', automation::kControl));
  EXPECT_EQ(Read(1102).text, u"secret");
  EXPECT_TRUE(automation::Click(dialog_, 1103));
  EXPECT_TRUE(automation::PressKey(dialog_, 'V', automation::kControl));
  EXPECT_EQ(Read(1103).text, u"Read only");
  EXPECT_TRUE(automation::Scroll(dialog_, 1104, SB_VERT, SB_LINEDOWN));
  EXPECT_EQ(Read(1104).verticalScroll, 1);
  EXPECT_EQ(NewEvents(), (Events{u"name full", u"name left"}));

  // Statics: pictures from the template and from the program, a notifying text.
  EXPECT_NE(Read(1202).picture, nullptr);
  EXPECT_NE(Read(1203).picture, nullptr);
  EXPECT_NE(Read(1204).picture, nullptr);
  EXPECT_TRUE(automation::Click(dialog_, 1205));
  EXPECT_EQ(NewEvents(), (Events{u"static clicked"}));

  // Lists: a list box scrolled and chosen from, combo boxes plain, with item data and owner-drawn.
  EXPECT_EQ(Read(1303).selection, 0) << "the program found its item exactly";
  EXPECT_TRUE(automation::ChooseItem(dialog_, 1301, u"Gamma"));
  EXPECT_TRUE(automation::Scroll(dialog_, 1301, SB_VERT, SB_LINEDOWN));
  EXPECT_EQ(Read(1301).verticalScroll, 1);
  EXPECT_TRUE(automation::ChooseItem(dialog_, 1302, u"A4"));
  EXPECT_TRUE(automation::ChooseItem(dialog_, 1303, u"Two"));
  EXPECT_TRUE(automation::ChooseItem(dialog_, 1304, u"Glossy"));
  EXPECT_EQ(Read(1304).selection, 2);
  EXPECT_EQ(NewEvents(), (Events{u"list Gamma", u"combo A4 0", u"combo Two 20", u"combo Glossy 0"}));

  // Numbers: the up-down's upper arrow, the track bar's channel beside its thumb, a progress bar stepping past its end.
  EXPECT_TRUE(ClickIn(1402, 4, 3));
  EXPECT_EQ(Read(1401).text, u"2");
  RECT slider = Read(1403).rect;
  EXPECT_TRUE(ClickIn(1403, slider.right - slider.left - 4, (slider.bottom - slider.top) / 2));
  EXPECT_TRUE(automation::Click(dialog_, 1405));
  EXPECT_TRUE(automation::Click(dialog_, 1405));
  EXPECT_TRUE(automation::Click(dialog_, 1601));
  EXPECT_EQ(NewEvents(), (Events{u"copies 2", u"slider 3", u"progress 3", u"progress 2", u"link  https://example.org/help"}));
  auto progress = Read(1404);
  EXPECT_EQ(std::vector<int>({progress.low, progress.high, progress.position}), std::vector<int>({0, 4, 2}));

  // The list view: a column sorted by the program, a row's check box, a row chosen; the tab control's pages.
  EXPECT_TRUE(ClickIn(1502, 30, 10));
  EXPECT_EQ(Read(1502).items, (Events{u"Attic", u"Basement", u"Office"}));
  EXPECT_TRUE(ClickIn(1502, 6, 28));
  EXPECT_TRUE(automation::ChooseItem(dialog_, 1502, u"Office"));
  auto rows = Read(1502);
  EXPECT_EQ(rows.selection, 2);
  EXPECT_EQ(rows.selected, std::vector<int>{2});
  EXPECT_EQ(rows.checks, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED})) << "read from the other program";
  ASSERT_EQ(rows.cells.size(), 3u);
  EXPECT_EQ(rows.cells[0].front(), u"Attic");
  EXPECT_TRUE(automation::ChooseItem(dialog_, 1501, u"Details"));
  EXPECT_FALSE(Read(1502).visible);
  EXPECT_TRUE(automation::ChooseItem(dialog_, 1501, u"Printers"));
  EXPECT_EQ(NewEvents(), (Events{u"sorted by column 0", u"row 0 checked 1", u"row 0 chosen", u"row 2 chosen", u"page 1", u"page 0"}));

  EXPECT_TRUE(LooksAsExpected(dialog_, machine_.root(), "control_gallery.png"));

  EXPECT_TRUE(automation::Click(dialog_, IDOK));
  dialog_ = nullptr;
  EXPECT_EQ(korla::testing::Wait(std::exchange(pid_, -1)), IDOK);
}

}  // namespace
}  // namespace korla::user::testing
