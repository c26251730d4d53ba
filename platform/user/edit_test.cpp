// Edit controls in a dialog, driven through the keys a person uses and the
// machine's clipboard; a multi-line read-only edit and a list box scrolled
// through their scroll bars.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/list_controls.h"
#include "platform/user/message.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// Control ids in dialog template 106, loaded in RunWithPerson.
constexpr int kPlain = 4001, kPassword = 4002, kReadOnly = 4003, kNumber = 4004, kLicence = 4005, kList = 4006;

// EditsProc writes heard on the dialog thread while Heard reads it on the test and person threads,
// so both take this lock.
std::mutex heardLock;
std::map<std::pair<int, WORD>, int> heard;  // notifications by control and code

// A test sets licence before RunWithPerson; WM_INITDIALOG copies it into the licence edit, and
// SetUp empties it.
std::u16string licence;

INT_PTR CALLBACK EditsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The plain edit holds at most 8 characters; the paste steps count on this.
      SendDlgItemMessageW(dialog, kPlain, EM_LIMITTEXT, 8, 0);
      SetDlgItemTextW(dialog, kLicence, licence.c_str());
      // Nine items: the scroll test expects a bar and a range that ends at 8.
      for (const char16_t* item : {u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot", u"Golf", u"Hotel", u"India"})
        SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      return TRUE;
    case WM_COMMAND:
      // OK ends the dialog. Every other command is counted by control id and by the notification
      // code in the high word.
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, IDOK);
      } else {
        std::lock_guard guard(heardLock);
        ++heard[{LOWORD(wParam), HIWORD(wParam)}];
      }
      return TRUE;
    default:
      return FALSE;
  }
}

int Heard(int id, WORD code) {
  std::lock_guard guard(heardLock);
  // operator[] inserts a zero count for a pair never heard, so such a pair reads as 0.
  return heard[{id, code}];
}

class EditTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    std::lock_guard guard(heardLock);
    // heard and licence live outside the fixture, so each test starts by clearing them.
    heard.clear();
    licence.clear();
  }
  // Runs the dialog on this thread while `steps` act on it from another, as a person would.
  void RunWithPerson(const std::function<void(HWND)>& steps) {
    // The person thread captures steps by reference; the join below keeps it alive until the
    // thread ends.
    std::thread person([&] {
      HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Edits");
      ASSERT_NE(dialog, nullptr);
      steps(dialog);
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    // The dialog's modal loop runs on the test thread until the person clicks OK, which makes it
    // return IDOK.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(106), nullptr, EditsProc, 0), IDOK);
    person.join();
  }
};

std::u16string TextOf(HWND dialog, int id) { return automation::ReadControl(dialog, id)->text; }

TEST_F(EditTest, TheKeysCopyCutPasteAndUndoThroughTheMachinesClipboard) {
  // Each step acts in one edit (given the focus when the step before was in
  // another, which selects its whole text): it may put text on the clipboard
  // as another program would, then types or presses a key.
  struct Step {
    // The edit the step acts in.
    int id;
    // Text put on the clipboard first; empty puts nothing.
    std::u16string put;
    // Characters typed; empty types nothing.
    std::u16string typed;
    // A key pressed with the modifiers in held; 0 presses no key.
    WORD key;
    UINT held;
    std::u16string text;       // the edit's text afterwards
    std::u16string clipboard;  // and the clipboard's
  } steps[] = {
      {kPlain, u"", u"hello", 0, 0, u"hello", u"start"},
      {kPlain, u"", u"", 'A', automation::kControl, u"hello", u"start"},
      {kPlain, u"", u"", 'C', automation::kControl, u"hello", u"hello"},
      {kPlain, u"", u"", 'X', automation::kControl, u"", u"hello"},
      {kPlain, u"", u"", 'V', automation::kControl, u"hello", u"hello"},
      {kPlain, u"", u"", 'V', automation::kControl, u"hellohel", u"hello"},  // cut at the limit of 8
      {kPlain, u"", u"", 'Z', automation::kControl, u"hello", u"hello"},     // the paste undone
      {kPlain, u"", u"", 'Z', automation::kControl, u"hellohel", u"hello"},  // and redone, selected
      {kPlain, u"", u"", VK_DELETE, automation::kShift, u"hello", u"hel"},   // Shift+Delete cuts
      {kPlain, u"", u"", VK_INSERT, automation::kControl, u"hello", u"hel"}, // nothing selected to copy
      {kPlain, u"", u"", VK_HOME, 0, u"hello", u"hel"},
      {kPlain, u"", u"", VK_INSERT, automation::kShift, u"helhello", u"hel"},  // Shift+Insert pastes
      {kPlain, u"one\r\ntwo", u"", 'A', automation::kControl, u"helhello", u"one\r\ntwo"},
      {kPlain, u"", u"", 'V', automation::kControl, u"one", u"one\r\ntwo"},  // a single line takes the first line
      {kPassword, u"", u"secret", 0, 0, u"secret", u"one\r\ntwo"},
      {kPassword, u"", u"", 'A', automation::kControl, u"secret", u"one\r\ntwo"},
      {kPassword, u"", u"", 'C', automation::kControl, u"secret", u"one\r\ntwo"},  // a password is not copied
      {kPassword, u"", u"", 'X', automation::kControl, u"secret", u"one\r\ntwo"},  // nor cut
      {kPassword, u"key", u"", 'V', automation::kControl, u"key", u"key"},         // but pasted
      {kReadOnly, u"", u"", 'V', automation::kControl, u"Fixed", u"key"},
      {kReadOnly, u"", u"", 'X', automation::kControl, u"Fixed", u"key"},
      {kReadOnly, u"", u"", VK_DELETE, 0, u"Fixed", u"key"},
      {kReadOnly, u"", u"", 'C', automation::kControl, u"Fixed", u"Fixed"},  // copying is reading
      {kNumber, u"12ab", u"", 'V', automation::kControl, u"12ab", u"12ab"},  // pasting is not filtered
      {kNumber, u"", u"x3", 0, 0, u"12ab3", u"12ab"},                         // typing is
  };
  // Each step below is checked against both the edit's text and the clipboard before the next one
  // runs.
  RunWithPerson([&](HWND dialog) {
    // Seeds the clipboard, so the first rows can show it unchanged as "start".
    ASSERT_TRUE(automation::SetClipboardText(u"start"));
    int focused = kPlain;
    for (const auto& step : steps) {
      SCOPED_TRACE(::testing::Message() << "edit " << step.id << ", typed " << step.typed.size() << " characters, key " << step.key);
      if (step.id != focused) {
        // With lParam TRUE, wParam is the handle of the control to focus.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, step.id)), TRUE);
        focused = step.id;
      }
      if (!step.put.empty()) {
        ASSERT_TRUE(automation::SetClipboardText(step.put));
      }
      if (!step.typed.empty()) {
        EXPECT_TRUE(automation::Type(dialog, step.typed));
      }
      if (step.key) {
        EXPECT_TRUE(automation::PressKey(dialog, step.key, step.held));
      }
      // The text is read back through automation, as another program would see it.
      EXPECT_EQ(TextOf(dialog, step.id), step.text);
      EXPECT_EQ(automation::ClipboardText(), step.clipboard);
    }
    HWND password = GetDlgItem(dialog, kPassword);
    // The password edit shows '*' until a zero password character makes it plain.
    EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), u'*');
    SendMessageW(password, EM_SETPASSWORDCHAR, 0, 0);
    // Selects all the text: start 0, end -1.
    SendMessageW(password, EM_SETSEL, 0, -1);
    SendMessageW(password, WM_COPY, 0, 0);
    EXPECT_EQ(automation::ClipboardText(), std::u16string(u"key")) << "shown in plain text, it copies";
  });
  // Counted after the dialog closed. Only the paste cut to "hellohel" passed the limit.
  EXPECT_EQ(Heard(kPlain, EN_MAXTEXT), 1) << "the paste cut at the limit";
  // The refused copy and cut, and the select-all, send no change notification.
  EXPECT_EQ(Heard(kPassword, EN_CHANGE), 7) << "six typed characters and the paste; no refused cut";
  EXPECT_EQ(Heard(kPassword, EN_UPDATE), 7);
  // The read-only edit never changed.
  EXPECT_EQ(Heard(kReadOnly, EN_CHANGE), 0);
}

TEST_F(EditTest, AMultiLineReadOnlyEditAndAListBoxScrollThroughTheirBars) {
  // The first paragraph is long enough to wrap.
  licence = u"Please read this licence agreement with care before you install the printer software.";
  // Appends 19 lines, "Clause A" to "Clause S", each after a CR LF.
  for (int i = 2; i <= 20; ++i) licence += u"\r\nClause " + std::u16string(1, static_cast<char16_t>(u'A' + i - 2));
  RunWithPerson([&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, kLicence);
    auto lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 20) << "the first paragraph wraps";
    // The last line starts at "Clause S", its 8 characters from the end.
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0),
              static_cast<LRESULT>(licence.size() - std::u16string(u"Clause S").size()));
    LRESULT second = SendMessageW(edit, EM_LINEINDEX, 1, 0);
    EXPECT_EQ(licence[static_cast<std::size_t>(second) - 1], u' ') << "wrapped after a space";
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
    // The range runs from 0 to lines - 1.
    EXPECT_EQ(info.nMax, lines - 1);
    int page = static_cast<int>(info.nPage);
    EXPECT_GT(page, 2);
    EXPECT_LT(page, lines);

    struct Step {
      WORD code;
      int position;
      // The first line expected afterwards; position is used only by SB_THUMBPOSITION.
      int first;
    } steps[] = {{SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 1 + page}, {SB_THUMBPOSITION, 5, 5}, {SB_BOTTOM, 0, lines - page},
                 {SB_LINEDOWN, 0, lines - page}, {SB_PAGEUP, 0, lines - 2 * page}, {SB_TOP, 0, 0}, {SB_LINEUP, 0, 0},
                 {SB_LINEDOWN, 0, 1}};
    for (const auto& step : steps) {
      // Each step is checked both through the edit's message and through automation's view of the
      // bar.
      EXPECT_TRUE(automation::Scroll(dialog, kLicence, SB_VERT, step.code, step.position)) << step.code;
      EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), step.first) << step.code;
      EXPECT_EQ(automation::ReadControl(dialog, kLicence)->verticalScroll, step.first) << step.code;
    }

    EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_LINEDOWN, 0), MAKELONG(1, TRUE));
    EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_TOP, 0), FALSE) << "EM_SCROLL takes lines and pages only";
    EXPECT_TRUE(SendMessageW(edit, EM_LINESCROLL, 0, -1));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1) << "the caret is not scrolled into view";
    EXPECT_TRUE(automation::PressKey(dialog, VK_HOME, automation::kControl));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "Ctrl+Home goes to the start";
    EXPECT_TRUE(automation::PressKey(dialog, VK_NEXT));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), page) << "Page Down moves the view by a page";
    EXPECT_TRUE(automation::Scroll(dialog, kLicence, SB_VERT, SB_TOP));
    EXPECT_TRUE(automation::Scroll(dialog, kLicence, SB_VERT, SB_LINEDOWN));

    HWND list = GetDlgItem(dialog, kList);
    // Nine items overflow the list, so its style gains WS_VSCROLL.
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "nine items do not fit";
    EXPECT_TRUE(automation::Scroll(dialog, kList, SB_VERT, SB_PAGEDOWN));
    auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_GT(top, 0);
    EXPECT_EQ(automation::ReadControl(dialog, kList)->verticalScroll, top);
    SCROLLINFO listInfo{sizeof listInfo, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &listInfo));
    // Nine items give a range from 0 to 8.
    EXPECT_EQ(listInfo.nMax, 8);
    EXPECT_TRUE(automation::ChooseItem(dialog, kList, u"India"));
    // India is item 8. Choosing it makes it the last row in view, so with a page of 4 the top
    // becomes 5.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 9 - static_cast<int>(listInfo.nPage)) << "the chosen item scrolled into view";

    // Compares the dialog's rendering with edits.png under the machine's root.
    EXPECT_TRUE(LooksAsExpected(dialog, machine_.root(), "edits.png"));

    // Empty text leaves one line and a disabled bar, so a scroll is refused.
    EXPECT_TRUE(automation::SetText(dialog, kLicence, u""));
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL) << "an edit keeps its bar, disabled";
    EXPECT_FALSE(automation::Scroll(dialog, kLicence, SB_VERT, SB_LINEDOWN));
  });
}

TEST_F(EditTest, TheLicenceAndTheListScrollUnderThePersonsMouse) {
  // 30 lines each ending in CR LF, so the edit holds 31 lines, the last one empty.
  for (int i = 1; i <= 30; ++i) licence += u"Clause " + std::u16string(1, static_cast<char16_t>(u'A' + i - 1)) + u"\r\n";
  RunWithPerson([&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, kLicence);
    auto first = [&] { return static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
    // last is the highest first line: with nMax 30 and a page of 8, it is 23.
    int page = static_cast<int>(info.nPage), last = info.nMax - page + 1;
    // The bar runs down the right of the client area, an arrow 16 long at each end.
    RECT client{};
    GetClientRect(edit, &client);
    // 8 past the client's right edge is halfway across a bar taken to be 16 wide.
    LONG bar = client.right + 8;
    // The track end lies just above the down arrow, below the thumb, so a click there scrolls a
    // page.
    POINT up{bar, 8}, down{bar, client.bottom - 8}, trackEnd{bar, client.bottom - 20};

    ASSERT_TRUE(automation::ClickAt(edit, down));
    EXPECT_EQ(first(), 1);
    // One arrow click gives one EN_VSCROLL to the parent.
    EXPECT_EQ(Heard(kLicence, EN_VSCROLL), 1);
    ASSERT_TRUE(automation::ClickAt(edit, up));
    EXPECT_EQ(first(), 0);
    ASSERT_TRUE(automation::ClickAt(edit, trackEnd));
    EXPECT_EQ(first(), page);
    EXPECT_EQ(automation::ReadControl(dialog, kLicence)->verticalScroll, page);

    // The thumb, at the top again, dragged past the end of the track.
    ASSERT_TRUE(automation::Scroll(dialog, kLicence, SB_VERT, SB_TOP));
    // Starting just below the up arrow, where the thumb sits at the top, and dragging past the
    // bottom pins the view to the last position.
    ASSERT_TRUE(automation::Drag(edit, POINT{bar, 18}, POINT{bar, client.bottom + 40}));
    EXPECT_EQ(first(), last);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), last);

    // With the up arrow disabled, both the click and a scripted SB_LINEUP are refused.
    EnableScrollBar(edit, SB_VERT, ESB_DISABLE_UP);
    ASSERT_TRUE(automation::ClickAt(edit, up));
    EXPECT_EQ(first(), last) << "a disabled arrow does nothing";
    EXPECT_FALSE(automation::Scroll(dialog, kLicence, SB_VERT, SB_LINEUP));
    EnableScrollBar(edit, SB_VERT, ESB_ENABLE_BOTH);
    ASSERT_TRUE(automation::ClickAt(edit, up));
    EXPECT_EQ(first(), last - 1);

    HWND list = GetDlgItem(dialog, kList);
    RECT listClient{};
    GetClientRect(list, &listClient);
    // A click on the list's down arrow scrolls it by one item.
    ASSERT_TRUE(automation::ClickAt(list, POINT{listClient.right + 8, listClient.bottom - 8}));
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  });
}

}  // namespace
}  // namespace korla::user::testing
