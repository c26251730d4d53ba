/*
 * Tests for the layer's window functions, using the Recorder class, which records every message
 * its windows receive. SetUp clears the record and TearDown destroys the calling thread's windows,
 * so each test sees only its own messages and windows. Message order is checked by filtering the
 * record for one window or one set of messages. One plain test checks PtInRect without the machine
 * fixture.
 */
#include <gtest/gtest.h>

#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

class WindowTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override { TakeReceived(); }
  void TearDown() override { DestroyThreadWindows(); }
};

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND parent = MakeWindow(u"Parent");
  HWND child = MakeWindow(u"", WS_CHILD | WS_VISIBLE, parent, 7);
  ASSERT_NE(child, nullptr);
  // Drops the creation messages so only the destruction messages are left to check.
  TakeReceived();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& r : TakeReceived())
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.window, r.message);
  std::vector<std::pair<HWND, UINT>> expected{
      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, AThreadThatEndsDestroysItsWindows) {
  // Static because the lambda must capture nothing to convert to the function pointer CreateThread
  // takes; the statics carry the handles back out.
  static HWND parent, child;
  auto makeWindows = [](LPVOID) -> DWORD {
    parent = MakeWindow(u"Parent");
    child = MakeWindow(u"", WS_CHILD | WS_VISIBLE, parent, 7);
    return 0;
  };
  HANDLE thread = CreateThread(nullptr, 0, makeWindows, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Once the thread has ended its windows are gone, without any DestroyWindow call from this
  // thread.
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& r : TakeReceived())
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.window, r.message);
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}))
      << "their procedures hear their end, so what they hold is freed";
}

TEST_F(WindowTest, CreateSendsNcCreateCreateAndShowsVisibleWindows) {
  HWND window = MakeWindow(u"Title", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(ReceivedOf(window, {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW}));
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(window, text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"Title");
  // With room for 3 characters, 2 are copied and the terminator takes the last slot.
  EXPECT_EQ(GetWindowTextW(window, text, 3), 2);
  EXPECT_EQ(std::u16string(text), u"Ti");
}

TEST_F(WindowTest, ShowWindowSendsWmShowWindowOnlyOnAChange) {
  HWND window = MakeWindow();
  // The window was made hidden, so the first call reports it was not visible. Only the two real
  // changes produce WM_SHOWWINDOW.
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  EXPECT_FALSE(ShowWindow(window, SW_HIDE));
  EXPECT_EQ(ReceivedOf(window, {WM_SHOWWINDOW}), (std::vector<UINT>{WM_SHOWWINDOW, WM_SHOWWINDOW}));
  HWND child = MakeWindow(u"", WS_CHILD | WS_VISIBLE, window, 1);
  EXPECT_FALSE(IsWindowVisible(child)) << "a visible child of a hidden window is not visible";
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowTest, ClassesRegisterOnceAndTheDialogClassCanBeCopied) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  info.lpfnWndProc = DefWindowProcW;
  info.lpszClassName = u"Recorder";
  ASSERT_NE(RecorderClass(), nullptr);
  EXPECT_EQ(RegisterClassExW(&info), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  HWND window = MakeWindow();
  // The lowercase name still finds "Recorder", so the call fails because of the live window, not
  // because of the name.
  EXPECT_FALSE(UnregisterClassW(u"recorder", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  WCHAR name[32];
  EXPECT_EQ(GetClassNameW(window, name, 32), 8);
  EXPECT_EQ(std::u16string(name), u"Recorder");
}

TEST_F(WindowTest, ChildrenOwnersAndAncestors) {
  HWND top = MakeWindow(u"Top");
  HWND child = MakeWindow(u"", WS_CHILD, top, 5);
  HWND grandchild = MakeWindow(u"", WS_CHILD, child, 6);
  // The pop-up is made with the child as parent and ends up owned by top, the child's root.
  HWND popup = MakeWindow(u"Popup", WS_POPUP, child);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetParent(popup), top) << "a popup's parent is its owner, the root of the window given";
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
  EXPECT_TRUE(IsChild(top, grandchild));
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_EQ(GetDlgCtrlID(grandchild), 6);
  // A WS_CHILD window without a parent fails.
  EXPECT_EQ(CreateWindowExW(0, RecorderClass(), u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));

  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(popup)) << "owned windows go with their owner";
}

TEST_F(WindowTest, ZOrderKeepsTopmostWindowsAhead) {
  HWND a = MakeWindow(u"A");
  HWND b = MakeWindow(u"B");
  HWND c = MakeWindow(u"C");
  // Each new window goes in front, so the order is c, b, a.
  EXPECT_EQ(GetTopWindow(nullptr), c) << "a new window goes on top";
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // a is now topmost and b moved up, giving a, b, c. b then goes to the bottom: a, c, b.
  EXPECT_EQ(GetTopWindow(nullptr), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
  EXPECT_TRUE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowTest, PositionsAndClientAreas) {
  HWND top = CreateWindowExW(0, RecorderClass(), u"", WS_POPUP | WS_CAPTION, 100, 50, 200, 150, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child = MakeWindow(u"", WS_CHILD, top, 1);
  MoveWindow(child, 5, 6, 30, 40, TRUE);
  RECT client{}, rect{};
  GetClientRect(top, &client);
  // WS_CAPTION includes WS_DLGFRAME, so the frame is 3 on each side and the caption 19: the client
  // area is 200 - 6 by 150 - 6 - 19.
  EXPECT_EQ(client.right, 200 - 6);
  EXPECT_EQ(client.bottom, 150 - 6 - 19);
  GetWindowRect(child, &rect);
  // The child's client position (5, 6) is offset by the parent's client origin on the screen, (100
  // + 3, 50 + 3 + 19).
  EXPECT_EQ(rect.left, 100 + 3 + 5);
  EXPECT_EQ(rect.top, 50 + 3 + 19 + 6);
  POINT point{0, 0};
  ClientToScreen(child, &point);
  EXPECT_EQ(point.x, rect.left);
  // Screen to top's client takes off the same origin and gives back the child's position.
  ScreenToClient(top, &point);
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, 6);
  RECT adjusted{0, 0, 194, 125};
  AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 200);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 150);
}

TEST(Rectangles, APointIsInsideFromTheLeftAndTopEdgesUpToTheRightAndBottomOnes) {
  const RECT rect{10, 20, 30, 40};
  struct Case {
    POINT point;
    BOOL inside;
  } cases[] = {
      {{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 25}, FALSE}, {{15, 40}, FALSE}, {{9, 25}, FALSE}, {{15, 19}, FALSE},
  };
  for (auto [point, inside] : cases) EXPECT_EQ(PtInRect(&rect, point), inside) << point.x << "," << point.y;
  const RECT empty{10, 20, 10, 40};
  EXPECT_FALSE(PtInRect(&empty, POINT{10, 25}));
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST_F(WindowTest, LongValuesPropertiesAndStyles) {
  HWND window = MakeWindow();
  // SetWindowLongPtrW returns the previous value, 0 for new extra bytes. Index 8 holds a full
  // 8-byte value while index 9 does not fit.
  EXPECT_EQ(SetWindowLongPtrW(window, 8, 0x1122334455667788), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, 8), 0x1122334455667788);
  EXPECT_EQ(GetWindowLongPtrW(window, 9), 0) << "beyond the class's extra bytes";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  SetWindowLongPtrW(window, GWLP_USERDATA, 42);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 42);
  TakeReceived();
  SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
  EXPECT_EQ(ReceivedOf(window, {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), WS_POPUP | WS_BORDER);

  int value = 0;
  EXPECT_TRUE(SetPropW(window, u"Data", &value));
  EXPECT_EQ(GetPropW(window, u"DATA"), &value);
  EXPECT_EQ(RemovePropW(window, u"data"), &value);
  EXPECT_EQ(GetPropW(window, u"Data"), nullptr);
}

TEST_F(WindowTest, FindAndEnumerateByClassAndTitleIgnoringCase) {
  HWND first = MakeWindow(u"Status Monitor");
  HWND second = MakeWindow(u"status monitor");
  HWND child = MakeWindow(u"OK", WS_CHILD, first, 1);
  // Both titles match whatever their case; second is returned because, being newer, it is above
  // first.
  EXPECT_EQ(FindWindowW(u"RECORDER", u"STATUS MONITOR"), second);
  EXPECT_EQ(FindWindowExW(nullptr, second, u"recorder", u"Status Monitor"), first);
  EXPECT_EQ(FindWindowW(nullptr, u"OK"), nullptr) << "children are not top-level windows";
  EXPECT_EQ(FindWindowExW(first, nullptr, nullptr, u"ok"), child);
  EXPECT_EQ(FindWindowW(u"Recorder", u"Nothing"), nullptr);

  std::vector<HWND> seen;
  auto collect = [](HWND w, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(w); return TRUE; };
  EnumWindows(collect, reinterpret_cast<LPARAM>(&seen));
  // Only the two top-level windows, topmost first; the child is left out.
  EXPECT_EQ(seen, (std::vector<HWND>{second, first}));
  seen.clear();
  EnumChildWindows(first, collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{child}));
}

TEST_F(WindowTest, DestroyedWindowsFailAsOnWindows) {
  HWND window = MakeWindow();
  DestroyWindow(window);
  // Clearing the error first shows that the failing SendMessageW sets it itself.
  SetLastError(0);
  EXPECT_EQ(SendMessageW(window, WM_USER, 1, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_FALSE(SetWindowTextW(window, u"x"));
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE), 0);
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_FALSE(SetPropW(window, u"P", nullptr));
  MSG message{window, WM_USER, 0, 0, 0, {}, 0};
  EXPECT_EQ(DispatchMessageW(&message), 0);
}

TEST_F(WindowTest, FocusAndActivationMessages) {
  HWND top = MakeWindow(u"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND first = MakeWindow(u"", WS_CHILD | WS_VISIBLE, top, 1);
  HWND second = MakeWindow(u"", WS_CHILD | WS_VISIBLE, top, 2);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), top) << "an activated window takes the focus";
  SetFocus(first);
  TakeReceived();
  // Returns the old focus, and the record holds just the kill and set pair in that order.
  EXPECT_EQ(SetFocus(second), first);
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& r : TakeReceived()) order.emplace_back(r.window, r.message);
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{first, WM_KILLFOCUS}, {second, WM_SETFOCUS}}));
  EnableWindow(second, FALSE);
  EXPECT_EQ(GetFocus(), nullptr) << "disabling the focus window takes the focus away";
  // A new visible overlapped window becomes both the active and the foreground window.
  HWND other = MakeWindow(u"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(GetForegroundWindow(), other);
}

}  // namespace
}  // namespace korla::user::testing
