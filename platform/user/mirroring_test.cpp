// Right-to-left windows: mirrored dialogs and their controls, points mapped
// across mirrored windows, mirrored DCs and pictures, right-to-left message
// boxes and the text direction of controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/kernel/machine.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/paint.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// A pixel counts as ink when all three channels are below 100.
bool Dark(const Picture& picture, LONG x, LONG y) {
  COLORREF c = picture.At(x, y);
  return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

bool White(const Picture& picture, LONG x, LONG y) { return picture.At(x, y) == RGB(255, 255, 255); }

// The first and last columns with dark (text) pixels inside a rectangle, or {-1, -1}.
std::pair<LONG, LONG> InkColumns(const Picture& picture, const RECT& r) {
  std::pair<LONG, LONG> columns{-1, -1};
  // Columns are scanned left to right; the break ends a column at its first ink, so second ends at
  // the last column that has any.
  for (LONG x = r.left; x < r.right; ++x)
    for (LONG y = r.top; y < r.bottom; ++y)
      if (Dark(picture, x, y)) {
        if (columns.first < 0) columns.first = x;
        columns.second = x;
        break;
      }
  return columns;
}

// A control's rectangle within the picture of its top-level window.
RECT InPicture(HWND control) {
  RECT r{}, top{};
  GetWindowRect(control, &r);
  GetWindowRect(GetAncestor(control, GA_ROOT), &top);
  // Shifts by the top-level window's origin: a control at (130, 70) in a window at (100, 50) lies
  // at (30, 20) in the picture.
  return RECT{r.left - top.left, r.top - top.top, r.right - top.left, r.bottom - top.top};
}

// TRUE for WM_INITDIALOG and FALSE for every other message.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class MirroringTest : public PersonTest {
 protected:
  // Saves the window's picture under the machine root and reads it back; a failed save is
  // recorded, but the read still happens.
  Picture PictureOf(HWND window, const char* name) {
    auto path = machine_.root() / name;
    EXPECT_TRUE(automation::SavePicture(window, path));
    return ReadPicture(path);
  }
};

TEST_F(MirroringTest, AMirroredDialogPlacesItsControlsFromTheRightAndMapsPointsAsWindowsDoes) {
  // The template this test loads makes a mirrored dialog, as every check below requires.
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(105), nullptr, PlainProc, 0);
  ASSERT_NE(dialog, nullptr);
  RECT client{};
  GetClientRect(dialog, &client);
  RECT screenClient = client;
  MapWindowPoints(dialog, nullptr, reinterpret_cast<LPPOINT>(&screenClient), 2);
  EXPECT_EQ(screenClient.right - screenClient.left, client.right) << "two points are a rectangle: left and right change places";
  RECT window{};
  GetWindowRect(dialog, &window);
  // 3 is the dialog frame width that GetSystemMetrics gives for SM_CXDLGFRAME.
  EXPECT_EQ(screenClient.right, window.right - 3) << "inside the dialog frame";

  struct Case {
    int id;
    LONG x, y;  // where the template puts the control, in dialog units
  } cases[] = {{1001, 50, 5}, {1004, 7, 24}, {IDOK, 50, 50}, {IDCANCEL, 105, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    HWND control = GetDlgItem(dialog, c.id);
    // Both corners are the same point, so MapDialogRect only turns the position from dialog units
    // into pixels.
    RECT at{c.x, c.y, c.x, c.y};
    MapDialogRect(dialog, &at);
    RECT onScreen{};
    GetWindowRect(control, &onScreen);
    LONG width = onScreen.right - onScreen.left;
    EXPECT_EQ(onScreen.right, screenClient.right - at.left) << "x runs leftwards from the client area's right edge";
    EXPECT_EQ(onScreen.top, screenClient.top + at.top);
    RECT mapped = onScreen;
    // The low word of the answer is a signed x offset. With the client's right edge at 500 and a
    // control whose right edge is at 480, x' = -(480 - 500) = 20, which is at.left.
    int answer = MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&mapped), 2);
    EXPECT_EQ(mapped.left, at.left);
    EXPECT_EQ(mapped.right, at.left + width);
    EXPECT_EQ(mapped.top, at.top);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(answer)), static_cast<SHORT>(-screenClient.right)) << "x' = -(x + answer)";
    EXPECT_TRUE(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "children inherit the layout";
  }

  POINT point{10, 5};
  // In a mirrored client area x = 10 lies 10 pixels left of the right edge; ScreenToClient undoes
  // it.
  EXPECT_TRUE(ClientToScreen(dialog, &point));
  EXPECT_EQ(point.x, screenClient.right - 10);
  EXPECT_EQ(point.y, screenClient.top + 5);
  EXPECT_TRUE(ScreenToClient(dialog, &point));
  EXPECT_EQ(point.x, 10);
  EXPECT_EQ(point.y, 5);
  // Between two mirrored windows x only shifts.
  HWND ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
  RECT okRect{}, cancelRect{};
  GetWindowRect(ok, &okRect);
  GetWindowRect(cancel, &cancelRect);
  point = POINT{0, 0};
  MapWindowPoints(ok, cancel, &point, 1);
  // Both buttons are mirrored, so x 0 of ok is the offset between their right edges.
  EXPECT_EQ(point.x, cancelRect.right - okRect.right);

  // Moving to x 0 in a mirrored parent puts the button's right edge on the client area's right
  // edge.
  EXPECT_TRUE(MoveWindow(ok, 0, 0, 30, 20, TRUE));
  GetWindowRect(ok, &okRect);
  EXPECT_EQ(okRect.right, screenClient.right) << "a child moved to x 0 stands at the right edge";

  // WS_EX_NOINHERITLAYOUT: the panel is mirrored, as a child of the dialog, but its children are not.
  HWND panel = CreateWindowExW(WS_EX_NOINHERITLAYOUT, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 40, 60, 30, dialog, nullptr,
                               nullptr, nullptr);
  HWND inner = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 5, 5, 20, 10, panel, nullptr, nullptr, nullptr);
  // The panel is mirrored like its parent; WS_EX_NOINHERITLAYOUT only stops it passing the layout
  // on to inner.
  EXPECT_TRUE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  EXPECT_FALSE(GetWindowLongW(inner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  RECT panelRect{}, innerRect{};
  GetWindowRect(panel, &panelRect);
  GetWindowRect(inner, &innerRect);
  // x 5 in the mirrored panel counts from the panel's right edge.
  EXPECT_EQ(innerRect.right, panelRect.right - 5) << "placed in its mirrored parent";
  point = POINT{0, 0};
  ClientToScreen(inner, &point);
  EXPECT_EQ(point.x, innerRect.left) << "but its own x runs rightwards";

  HDC dc = GetDC(dialog);
  // A DC's layout follows its window's mirroring; inner is not mirrored, so its DC gets layout 0.
  EXPECT_EQ(GetLayout(dc), static_cast<DWORD>(LAYOUT_RTL)) << "a mirrored window's DC draws mirrored";
  ReleaseDC(dialog, dc);
  dc = GetDC(inner);
  EXPECT_EQ(GetLayout(dc), 0u);
  ReleaseDC(inner, dc);
  DestroyWindow(dialog);
}

TEST_F(MirroringTest, APictureShowsTheMirroredDialogFromTheRight) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(105), nullptr, PlainProc, 0);
  ASSERT_NE(dialog, nullptr);
  // Fills the edit and checks the box so that the picture has text and a mark to find.
  SetDlgItemTextW(dialog, 1001, u"Office");
  CheckDlgButton(dialog, 1004, BST_CHECKED);
  ShowWindow(dialog, SW_SHOWNORMAL);
  // LooksAsExpected leaves mirrored.png in the machine root, and the next line reads it back.
  ASSERT_TRUE(LooksAsExpected(dialog, machine_.root(), "mirrored.png"));
  Picture picture = ReadPicture(machine_.root() / "mirrored.png");

  // The check box's box stands at its right end, the label's text at the right of its area.
  RECT box = InPicture(GetDlgItem(dialog, 1004));
  LONG boxTop = (box.top + box.bottom) / 2 - 6;
  EXPECT_TRUE(White(picture, box.right - 3, boxTop + 2));
  EXPECT_FALSE(White(picture, box.left + 3, boxTop + 2));
  auto [first, last] = InkColumns(picture, InPicture(FindWindowExW(dialog, nullptr, u"Static", u"Name")));
  RECT label = InPicture(FindWindowExW(dialog, nullptr, u"Static", u"Name"));
  // Ink that starts past the middle and reaches within 3 pixels of the right edge means the label
  // is right-aligned.
  EXPECT_GT(first, (label.left + label.right) / 2);
  EXPECT_GE(last, label.right - 3);
  DestroyWindow(dialog);
}

TEST_F(MirroringTest, ARightToLeftMessageBoxIsMirroredWithItsTextAtTheRight) {
  struct Case {
    UINT flags;
    bool mirrored;
    bool textAtRight;
  } cases[] = {
      {MB_OK, false, false},
      {MB_OK | MB_RIGHT, false, true},
      {MB_OK | MB_RTLREADING, true, false},
      {MB_OK | MB_RTLREADING | MB_RIGHT, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // These steps run while MessageBoxW below is modal; answering IDOK is what ends it with IDOK.
    Person([this, c] {
      HWND box = automation::WaitForWindow(WC_DIALOG, u"Direction");
      ASSERT_NE(box, nullptr);
      auto content = automation::ReadMessageBox(box);
      ASSERT_TRUE(content);
      EXPECT_EQ(content->text, u"Paper jam");
      // The flags read back are exactly those passed to MessageBoxW.
      EXPECT_EQ(content->flags, c.flags);
      EXPECT_EQ((GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.mirrored);
      Picture picture = PictureOf(box, "box.png");
      RECT text = InPicture(GetDlgItem(box, kMessageBoxTextId));
      auto [first, last] = InkColumns(picture, text);
      ASSERT_GE(first, 0);
      if (c.textAtRight) {
        EXPECT_GE(last, text.right - 3);
        EXPECT_GT(first, (text.left + text.right) / 2);
      } else {
        EXPECT_LE(first, text.left + 2);
      }
      RECT ok = InPicture(GetDlgItem(box, IDOK));
      // Left plus right equal to the picture width means a centred button: in a 300-pixel box, 113
      // + 187 = 300.
      EXPECT_NEAR(ok.left + ok.right, static_cast<LONG>(picture.width), 2) << "the lone button stays in the middle";
      EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"Paper jam", u"Direction", c.flags), IDOK);
    // Waits for the person's checks before the next case shows another box with the same caption.
    WaitForPerson();
  }
}

TEST_F(MirroringTest, RightAlignmentOfControlsTakesEffectWhereTheShellReadsRightToLeft) {
  // Only the second language is treated here as one whose shell reads right to left.
  for (LANGID language : {LANGID{0x0409}, LANGID{0x040D}}) {
    SCOPED_TRACE(language);
    machine::Facts facts;
    facts.uiLanguage = language;
    // The facts are set before the controls are made, so the controls are made under that
    // language.
    machine_.SetFacts(facts);
    bool rightToLeft = language == 0x040D;
    HWND window = MakeWindow(u"Aligned", WS_POPUP | WS_VISIBLE);
    HWND label = CreateWindowExW(WS_EX_RIGHT | WS_EX_RTLREADING, u"Static", u"Toner", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20,
                                 window, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(WS_EX_RIGHT, u"Edit", u"42", WS_CHILD | WS_VISIBLE, 10, 35, 200, 20, window, nullptr, nullptr,
                                nullptr);
    HWND check = CreateWindowExW(WS_EX_RIGHT, u"Button", u"Duplex", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 60, 200, 20,
                                 window, nullptr, nullptr, nullptr);
    Picture picture = PictureOf(window, "aligned.png");
    for (HWND control : {label, edit}) {
      RECT r = InPicture(control);
      auto [first, last] = InkColumns(picture, r);
      ASSERT_GE(first, 0);
      // Ink past the middle is expected exactly when the language reads right to left.
      EXPECT_EQ(first > (r.left + r.right) / 2, rightToLeft);
    }
    RECT box = InPicture(check);
    LONG boxTop = (box.top + box.bottom) / 2 - 6;
    // Under the right-to-left language the check box's white inside moves to the right end;
    // otherwise it stays at the left.
    EXPECT_EQ(White(picture, box.right - 3, boxTop + 2), rightToLeft) << "the box goes to the right";
    EXPECT_EQ(White(picture, box.left + 3, boxTop + 2), !rightToLeft);
    DestroyWindow(window);
  }
}

}  // namespace
}  // namespace korla::user::testing
