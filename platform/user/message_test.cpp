/*
 * Checks how messages reach window procedures: sent messages run the procedure at once, on the
 * receiver's thread, while posted ones wait in the queue for PeekMessageW, GetMessageW and
 * DispatchMessageW. The windows from MakeWindow answer a message with wParam plus lParam, and the
 * sums below come from that. Each test gets a fresh TempMachine; SetUp clears what the windows
 * have recorded and TearDown destroys this thread's windows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel/sync.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

class MessageTest : public ::testing::Test {
 protected:
  // Only timeScale differs from the default facts.
  static machine::Facts Fast() {
    machine::Facts facts;
    facts.timeScale = 0.01;
    return facts;
  }
  void SetUp() override { TakeReceived(); }
  void TearDown() override { DestroyThreadWindows(); }
  korla::testing::TempMachine machine_{Fast()};
};

TEST_F(MessageTest, SentMessagesBypassTheQueuePostedOnesWaitInIt) {
  HWND window = MakeWindow();
  TakeReceived();
  // The procedure answers 2 + 3 = 5 before SendMessageW returns.
  EXPECT_EQ(SendMessageW(window, WM_USER, 2, 3), 5);
  EXPECT_EQ(ReceivedOf(window, {WM_USER}).size(), 1u);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "a sent message never enters the queue";

  EXPECT_TRUE(PostMessageW(window, WM_USER, 4, 5));
  EXPECT_TRUE(PostMessageW(window, WM_APP, 0, 0));
  EXPECT_TRUE(ReceivedOf(window, {WM_USER}).empty()) << "a posted message waits for the loop";
  // The WM_APP-only filter finds WM_APP behind the queued WM_USER; PM_NOREMOVE leaves both, so an
  // unfiltered peek still takes WM_USER first.
  ASSERT_TRUE(PeekMessageW(&message, window, WM_APP, WM_APP, PM_NOREMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_APP)) << "the filter skips earlier messages";
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
  // Dispatching the posted WM_USER runs the procedure now, giving 4 + 5 = 9.
  EXPECT_EQ(DispatchMessageW(&message), 9);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_APP));
}

TEST_F(MessageTest, MessagesSentAcrossThreadsRunOnTheReceiversThread) {
  HWND window = nullptr;
  InterfaceThread worker([&] { window = MakeWindow(u"Worker"); });
  TakeReceived();
  // The worker thread computes 20 + 22 = 42 while this thread waits.
  EXPECT_EQ(SendMessageW(window, WM_USER, 20, 22), 42);
  auto received = TakeReceived();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].threadId, worker.threadId());
}

LRESULT CALLBACK AskBack(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Asks the window in wParam (of the sending thread) while answering it.
  if (message == WM_USER) return SendMessageW(reinterpret_cast<HWND>(wParam), WM_USER, 1, 1) + 100;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MessageTest, ASenderAnswersMessagesSentToItWhileItWaits) {
  HWND window = nullptr;
  InterfaceThread worker([&] { window = MakeWindow(u"Worker"); });
  // The worker's window now sends back to a window of this thread while this thread is still
  // inside SendMessageW. The result only arrives if the waiting sender handles that inner send: 1
  // + 1 = 2 from mine, plus 100, gives 102.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AskBack));
  HWND mine = MakeWindow();
  EXPECT_EQ(SendMessageW(window, WM_USER, reinterpret_cast<WPARAM>(mine), 0), 102);
}

TEST_F(MessageTest, SendMessageTimeoutGivesUpOnABusyThread) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Atomic because the busy thread writes it and this thread polls it.
  std::atomic<HWND> window{nullptr};
  std::thread busy([&] {
    window = MakeWindow(u"Busy");
    WaitForSingleObject(release, INFINITE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    DestroyWindow(window);
  });
  while (!window) std::this_thread::yield();
  DWORD_PTR result = 7;
  // The busy thread is blocked on the event and takes no messages, so the send gives up: it
  // returns 0 with ERROR_TIMEOUT and leaves result at its old 7.
  EXPECT_EQ(SendMessageTimeoutW(window, WM_USER, 1, 1, SMTO_NORMAL, 2000, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(result, 7u);
  // Releasing the event lets the busy thread drain its queue and destroy its window before the
  // join.
  SetEvent(release);
  busy.join();
  CloseHandle(release);
}

TEST_F(MessageTest, TimersTickOnTheMachineClockUntilKilled) {
  HWND window = MakeWindow();
  // With a window, SetTimer hands back the id it was given, and WM_TIMER carries that id in
  // wParam.
  ASSERT_EQ(SetTimer(window, 5, 1000, nullptr), 5u);
  MSG message;
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_TRUE(KillTimer(window, 5));
  // The second kill fails because the timer is already gone, and no WM_TIMER is left waiting
  // afterwards.
  EXPECT_FALSE(KillTimer(window, 5));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

  // Static, because the callback is a capture-free lambda so that it converts to a plain timer
  // procedure.
  static int ticks = 0;
  // Without a window the timer gets an id of its own choosing, never 0, and DispatchMessageW of
  // its WM_TIMER calls the lambda. The loop stops at three ticks and the timer is killed before
  // another can be dispatched, so the count is exactly 3.
  UINT_PTR id = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  ASSERT_NE(id, 0u);
  while (ticks < 3 && GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_EQ(ticks, 3);
}

TEST_F(MessageTest, ThreadMessagesAndQuit) {
  // No thread has this id, so the post fails with ERROR_INVALID_THREAD_ID.
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 1, 2));
  PostQuitMessage(3);
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE) << "posted messages come before the quit";
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.lParam, 2);
  // GetMessageW gives FALSE only for WM_QUIT, whose wParam carries the 3 given to PostQuitMessage.
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
}

TEST_F(MessageTest, BroadcastReachesEveryTopLevelWindow) {
  HWND a = MakeWindow(u"A");
  HWND b = MakeWindow(u"B");
  // A child window is not top-level, so the broadcast must skip it.
  MakeWindow(u"", WS_CHILD, a, 1);
  TakeReceived();
  UINT message = RegisterWindowMessageW(u"KorlaBroadcastTest");
  SendMessageW(HWND_BROADCAST, message, 0, 0);
  std::vector<HWND> reached;
  for (const auto& r : TakeReceived())
    if (r.message == message) reached.push_back(r.window);
  // The expected order, b before a, is the reverse of the order in which they were made.
  EXPECT_EQ(reached, (std::vector<HWND>{b, a}));
}

// Registered numbers start at 0xC000, names match without regard to case, and an empty name gets
// 0.
TEST_F(MessageTest, RegisteredMessagesHaveOneNumberPerName) {
  UINT taskbar = RegisterWindowMessageW(u"TaskbarCreated");
  EXPECT_GE(taskbar, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(u"taskbarcreated"), taskbar);
  EXPECT_NE(RegisterWindowMessageW(u"Other"), taskbar);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(MessageTest, TranslateMessageMakesCharactersFromKeys) {
  HWND window = MakeWindow();
  // The key-down is handed straight to TranslateMessage; it is never taken from the queue.
  MSG key{window, WM_KEYDOWN, 'A', 0, 0, {}, 0};
  EXPECT_TRUE(TranslateMessage(&key));
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_CHAR));
  // With no shift held, the letter key gives a lower-case character.
  EXPECT_EQ(message.wParam, static_cast<WPARAM>('a'));
}

TEST_F(MessageTest, TranslateMessageMakesControlCharactersAndCapitalsWithTheKeysHeld) {
  HWND window = MakeWindow();
  // The keys held are those whose key-down this thread has taken from its queue.
  auto hold = [&](WORD key, bool down) {
    PostMessageW(window, down ? WM_KEYDOWN : WM_KEYUP, key, 0);
    MSG taken;
    PeekMessageW(&taken, nullptr, 0, 0, PM_REMOVE);
  };
  // Control with a letter gives the letter's place in the alphabet, so C is 3 and Z is 26.
  // Control+Return gives a line feed. Control+1 gives nothing, and TranslateMessage then returns
  // FALSE.
  struct Case {
    WORD held;
    WORD key;
    WPARAM character;  // 0: none
  } cases[] = {
      {VK_CONTROL, 'C', 3},   {VK_CONTROL, 'V', 22},      {VK_CONTROL, 'X', 24}, {VK_CONTROL, 'Z', 26},
      {VK_CONTROL, 'A', 1},   {VK_CONTROL, VK_RETURN, '\n'}, {VK_CONTROL, '1', 0},  {VK_SHIFT, 'Q', 'Q'},
      {VK_SHIFT, VK_SPACE, ' '},
  };
  for (const auto& c : cases) {
    hold(c.held, true);
    MSG key{window, WM_KEYDOWN, c.key, 0, 0, {}, 0};
    EXPECT_EQ(TranslateMessage(&key), c.character != 0) << c.held << "+" << c.key;
    MSG message{};
    // Peeks only when a character is expected, since otherwise nothing was posted.
    if (c.character && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      EXPECT_EQ(message.message, static_cast<UINT>(WM_CHAR));
      EXPECT_EQ(message.wParam, c.character) << c.held << "+" << c.key;
    }
    // Releases the key so that each case starts with nothing held.
    hold(c.held, false);
  }
  MSG key{window, WM_KEYDOWN, 'C', 0, 0, {}, 0};
  ASSERT_TRUE(TranslateMessage(&key));
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  // Once every held key is released, C translates to lower case again.
  EXPECT_EQ(message.wParam, static_cast<WPARAM>('c')) << "released again";
}

}  // namespace
}  // namespace korla::user::testing
