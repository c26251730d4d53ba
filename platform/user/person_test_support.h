// Steps a person takes in another process's or thread's dialogs, for tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/kernel/process.h"
#include "platform/kernel/wait.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"

namespace korla::automation::testing {

// Replaces the text of edit or combo box `id` with `text`, typed over the
// selected line: the first key replaces what was there.
inline void TypeOver(HWND window, int id, std::u16string_view text) {
  EXPECT_TRUE(Click(window, id));
  EXPECT_TRUE(PressKey(window, VK_HOME));
  EXPECT_TRUE(PressKey(window, VK_END, kShift));
  EXPECT_TRUE(Type(window, text));
}

// Empties edit `id` (Ctrl+A, Delete), then types `text`: a per-key filter
// judges each key against only what has been typed so far.
inline void ClearThenType(HWND window, int id, std::u16string_view text) {
  EXPECT_TRUE(Click(window, id));
  EXPECT_TRUE(PressKey(window, 'A', kControl));
  EXPECT_TRUE(PressKey(window, VK_DELETE));
  EXPECT_TRUE(Type(window, text));
}

// Does `open`, whose answer is a modal dialog titled `title`; the person
// works it until it ends.
inline void WorkDialogOpenedBy(const std::function<void()>& open, std::u16string_view title,
                               const std::function<void(HWND)>& person) {
  std::thread opening(open);
  HWND dialog = WaitForWindow(nullptr, std::u16string(title).c_str(), HangGuard());
  if (dialog && Settle(dialog, HangGuard())) person(dialog);
  opening.join();
  ASSERT_NE(dialog, nullptr) << std::string(title.begin(), title.end());
}

// Clicks a control whose answer is a modal dialog titled `title`; the person
// works it until it ends.
inline void WorkDialog(HWND owner, int id, std::u16string_view title, const std::function<void(HWND)>& person) {
  WorkDialogOpenedBy([owner, id] { EXPECT_TRUE(Click(owner, id)); }, title, person);
}

// Waits until `process` (any process when null) shows a visible top-level
// window of this class (any class when null); the topmost such window, or
// nullopt once the process has ended without one or after `timeout`.
inline std::optional<Window> WindowOfProcess(HANDLE process, LPCWSTR className = nullptr, DWORD timeout = kDefaultTimeout) {
  std::optional<Window> found;
  WaitFor(
      [&] {
        for (const auto& w : ListWindows())
          if ((!process || w.processId == GetProcessId(process)) && w.visible && (!className || w.className == className)) {
            found = w;
            return true;
          }
        return process && WaitForSingleObject(process, 0) != WAIT_TIMEOUT;
      },
      timeout);
  return found;
}

// Does `act`, which brings up the message box `caption`, and answers the box
// with `answer` (a box without that button fails the test and is closed by
// another); the box's text, or nullopt when `act` came back without a box or
// none came within `timeout`.
inline std::optional<std::u16string> AnswerBoxOf(const std::function<void()>& act, const char16_t* caption, int answer,
                                                 DWORD timeout = HangGuard()) {
  std::atomic<bool> back{false};
  std::thread actor([&act, &back] {
    act();
    back = true;
  });
  // `act` comes back once the dialog's thread waits for messages, which a
  // box's own loop may do before the box is shown: only `act` back with no box
  // made at all shows that none came.
  HWND box = nullptr;
  WaitFor([&] { return (box = WaitForWindow(nullptr, caption, 0)) || (back && !FindWindowW(nullptr, caption)); },
          timeout);
  std::optional<std::u16string> text;
  if (box) {
    if (const auto content = ReadMessageBox(box)) text = content->text;
    if (!AnswerMessageBox(box, answer)) {
      ADD_FAILURE() << "the box has no button " << answer;
      for (int other : {IDOK, IDCANCEL, IDNO})
        if (AnswerMessageBox(box, other)) break;
    }
  }
  actor.join();
  return text;
}

}  // namespace korla::automation::testing
