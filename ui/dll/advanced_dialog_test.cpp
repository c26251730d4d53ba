// The advanced options dialog of the layout page, driven from another thread
// as a person would.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;

class AdvancedDialogTest : public OfficeSheetTest {
 protected:
  // Opens the dialog from the layout page; the person works it until it ends.
  LONG Prompt(const DriverDevmode& input, DriverDevmode& out, const std::function<void(HWND)>& person) {
    return PromptSheet(u"Office", input, out, u"Layout", [&](HWND sheet) {
      ASSERT_NO_FATAL_FAILURE(automation::testing::WorkDialog(sheet, 1413, u"Advanced Options", person));
      EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
      EXPECT_TRUE(automation::Click(sheet, IDOK));
    });
  }
};

TEST_F(AdvancedDialogTest, TonerSavingAndNegativePrintingExcludeEachOther) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND dialog) {
    EXPECT_TRUE(automation::ReadControl(dialog, 1394)->enabled);
    EXPECT_FALSE(automation::ReadControl(dialog, 1448)->visible);
    SavePage(dialog, "advanced_options_enus.png");
    EXPECT_TRUE(automation::Click(dialog, 1414));
    EXPECT_FALSE(automation::ReadControl(dialog, 1394)->enabled);
    EXPECT_FALSE(automation::ReadControl(dialog, 1438)->enabled) << "toner saving prints at the lightest density";
    EXPECT_EQ(automation::ReadControl(dialog, 1438)->position, 0);
    EXPECT_EQ(automation::ReadToolTip(dialog, 1448), u"Negative printing is not available with toner saving.");
    EXPECT_TRUE(automation::Click(dialog, 1414));
    EXPECT_TRUE(automation::Click(dialog, 1394));
    EXPECT_FALSE(automation::ReadControl(dialog, 1414)->enabled);
    EXPECT_EQ(automation::ReadToolTip(dialog, 1449), u"Toner saving is not available with negative printing.");
    EXPECT_TRUE(automation::Click(dialog, 1416));
    SavePage(dialog, "advanced_options_negative_mirror_enus.png");
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(out.Private.Negative, 1);
  EXPECT_EQ(out.Private.TonerSavingMode, 0);
  EXPECT_EQ(out.Private.Mirror, 1);
  EXPECT_EQ(out.Private.Rotate180, 0);
  EXPECT_EQ(out.Private.Thickness, 1);
}

// Several pages a sheet lock negative printing; a record with both toner
// saving and negative printing keeps toner saving, as the dialog shows.
TEST_F(AdvancedDialogTest, TheLayoutAndTonerSavingLockNegativePrinting) {
  struct Case {
    SHORT multipleUp, zoom, toner, negative;
    const char16_t* tip;
    SHORT negativeOut, tonerOut;
  };
  const Case cases[] = {
      {4, 100, 0, 0, u"Negative printing is not available with several pages per sheet.", 0, 0},
      {1, 150, 0, 0, u"Negative printing is not available with zoom.", 0, 0},
      {1, 100, 1, 1, u"Negative printing is not available with toner saving.", 0, 1},
  };
  for (const Case& c : cases) {
    DriverDevmode input = Defaults();
    input.Private.MultipleUp = c.multipleUp;
    input.Private.Zoom = c.zoom;
    input.Private.TonerSavingMode = c.toner;
    input.Private.Negative = c.negative;
    DriverDevmode out{};
    Prompt(input, out, [&](HWND dialog) {
      EXPECT_FALSE(automation::ReadControl(dialog, 1394)->enabled) << c.multipleUp;
      EXPECT_EQ(automation::ReadControl(dialog, 1394)->check, BST_UNCHECKED);
      EXPECT_TRUE(automation::ReadControl(dialog, 1448)->visible);
      EXPECT_EQ(automation::ReadToolTip(dialog, 1448), c.tip);
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_EQ(out.Private.Negative, c.negativeOut) << c.multipleUp << " " << c.zoom;
    EXPECT_EQ(out.Private.TonerSavingMode, c.tonerOut) << c.multipleUp << " " << c.zoom;
  }
}

// The slider sets the density a step at a time with the arrow keys.
TEST_F(AdvancedDialogTest, TheSliderSetsTheDensity) {
  struct Case {
    std::vector<WORD> keys;
    SHORT thickness;
  };
  for (const Case& c : {Case{{VK_RIGHT}, 2}, Case{{VK_LEFT}, 0}, Case{{VK_RIGHT, VK_RIGHT, VK_LEFT}, 1}}) {
    SCOPED_TRACE(c.thickness);
    DriverDevmode out{};
    Prompt(Defaults(), out, [&c](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1438)->position, 1);
      EXPECT_TRUE(automation::Click(dialog, 1438));  // on the thumb: takes the focus, moves nothing
      for (WORD key : c.keys) EXPECT_TRUE(automation::PressKey(dialog, key));
      EXPECT_EQ(automation::ReadControl(dialog, 1438)->position, c.thickness);
      if (c.thickness == 2) SavePage(dialog, "advanced_options_darker_enus.png");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_EQ(out.Private.Thickness, c.thickness);
  }
}

// Defaults clear the effects and set the middle density in the dialog;
// only OK writes them, Cancel leaves the settings as they came.
TEST_F(AdvancedDialogTest, DefaultsAreWrittenOnOkAndCancelWritesNothing) {
  for (int end : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(end);
    DriverDevmode input = Defaults();
    input.Private.TonerSavingMode = 1;
    input.Private.Rotate180 = 1;
    input.Private.Mirror = 1;
    input.Private.Thickness = 2;
    DriverDevmode out{};
    Prompt(input, out, [end](HWND dialog) {
      EXPECT_FALSE(automation::ReadControl(dialog, 1394)->enabled);
      EXPECT_TRUE(automation::Click(dialog, 1064));
      for (int id : {1414, 1394, 1415, 1416}) {
        EXPECT_EQ(automation::ReadControl(dialog, id)->check, BST_UNCHECKED) << id;
        EXPECT_TRUE(automation::ReadControl(dialog, id)->enabled) << id;
      }
      EXPECT_EQ(automation::ReadControl(dialog, 1438)->position, 1);
      EXPECT_TRUE(automation::ReadControl(dialog, 1438)->enabled);
      EXPECT_FALSE(automation::ReadControl(dialog, 1448)->visible);
      EXPECT_FALSE(automation::ReadControl(dialog, 1449)->visible);
      EXPECT_TRUE(automation::Click(dialog, end));
    });
    const DriverDevmode& expected = end == IDOK ? DriverDevmode{} : input;
    EXPECT_EQ(out.Private.TonerSavingMode, expected.Private.TonerSavingMode);
    EXPECT_EQ(out.Private.Rotate180, expected.Private.Rotate180);
    EXPECT_EQ(out.Private.Mirror, expected.Private.Mirror);
    EXPECT_EQ(out.Private.Negative, 0);
    EXPECT_EQ(out.Private.Thickness, end == IDOK ? 1 : 2);
  }
}

// Records the TTM_ACTIVATE messages that the dialog's tool tips get, by
// subclassing them as a program would.
class TipActivations {
 public:
  explicit TipActivations(HWND dialog) {
    std::vector<HWND> tips;
    for (const auto& window : automation::ListWindows())
      if (window.className == u"tooltips_class32" && GetWindow(window.handle, GW_OWNER) == dialog)
        tips.push_back(window.handle);
    {
      std::lock_guard hold(lock_);
      seen_.clear();
      originals_.clear();
      for (HWND tip : tips) originals_[tip] = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tip, GWLP_WNDPROC));
    }
    for (HWND tip : tips) SetWindowLongPtrW(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Record));
  }
  ~TipActivations() {
    for (auto [tip, original] : originals_) SetWindowLongPtrW(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  std::size_t tips() const {
    std::lock_guard hold(lock_);
    return originals_.size();
  }
  // Each tip's activations in order: false, true for one refresh.
  std::map<HWND, std::vector<bool>> seen() const {
    std::lock_guard hold(lock_);
    return seen_;
  }

 private:
  static LRESULT CALLBACK Record(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC original = nullptr;
    {
      std::lock_guard hold(lock_);
      if (message == TTM_ACTIVATE) seen_[tip].push_back(wParam != 0);
      original = originals_[tip];
    }
    return CallWindowProcW(original, tip, message, wParam, lParam);
  }

  // One dialog is watched at a time.
  static inline std::mutex lock_;
  static inline std::map<HWND, WNDPROC> originals_;
  static inline std::map<HWND, std::vector<bool>> seen_;
};

// Moving the mouse over the dialog hides a tip on show and has its text
// asked for again, so that it follows the boxes ticked meanwhile.
TEST_F(AdvancedDialogTest, MovingTheMouseRefreshesBothTips) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND dialog) {
    TipActivations activations(dialog);
    EXPECT_EQ(activations.tips(), 2u) << "icons 1448 and 1449";
    EXPECT_TRUE(automation::MoveMouse(dialog, POINT{1, 1}));
    const auto seen = activations.seen();
    EXPECT_EQ(seen.size(), 2u);
    for (const auto& [tip, states] : seen) EXPECT_EQ(states, (std::vector<bool>{false, true}));
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  });
}

}  // namespace
}  // namespace korla::ui::testing
