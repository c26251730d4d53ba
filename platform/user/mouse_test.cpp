// The mouse: hit testing, delivery to the window under the pointer, the
// cursor, capture, dragging a window, leave and hover, driven by the
// automation as a person would move and press it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/resources/resources.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// How a probe window answers the mouse, and what it received.
struct Probe {
  // Only the HTCLIENT answer is replaced, so frame codes pass through. HTCAPTION here makes the
  // whole body drag the window.
  LRESULT clientHit = HTCLIENT;                // WM_NCHITTEST's answer for client points
  // These flags go to TrackMouseEvent; 0 means the probe never asks.
  DWORD track = 0;                             // TrackMouseEvent asked at a move while nothing is tracked
  // This is passed as dwHoverTime with the tracking request.
  DWORD hoverTime = HOVER_DEFAULT;
  std::optional<LRESULT> setCursorAnswer;      // WM_SETCURSOR answered without the default handling
  std::optional<LRESULT> mouseActivateAnswer;  // the same for WM_MOUSEACTIVATE
  HCURSOR cursorOnMove = nullptr;              // SetCursor at each WM_MOUSEMOVE
  bool holdVertically = false;                 // WM_MOVING keeps the window's top where it was
  // Filled by a TME_QUERY right after the request, so a test can see what the system recorded.
  TRACKMOUSEEVENT tracked{};                   // TME_QUERY after the last request

  // The log is swapped out under the lock, so each call returns only the messages since the
  // previous one. The lock matters because a probe window may run on an InterfaceThread.
  std::vector<MSG> Take() {
    std::lock_guard guard(lock);
    return std::exchange(log, {});
  }
  void Note(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard guard(lock);
    log.push_back(MSG{window, message, wParam, lParam, 0, {}, 0});
  }
  std::mutex lock;
  std::vector<MSG> log;
};

// Picks which messages a probe logs. WM_COMMAND is included for the clicks controls report to
// their parent. The ranges rely on each message family having contiguous values.
bool IsMouseFamily(UINT message) {
  return message == WM_NCHITTEST || message == WM_SETCURSOR || message == WM_MOUSEACTIVATE || message == WM_COMMAND ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCRBUTTONDBLCLK) || (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) ||
         (message >= WM_NCMOUSEHOVER && message <= WM_MOUSELEAVE) || message == WM_CAPTURECHANGED ||
         message == WM_ENTERSIZEMOVE || message == WM_EXITSIZEMOVE || message == WM_MOVING || message == WM_MOVE ||
         message == WM_SYSCOMMAND;
}

// The probe pointer is stored only after CreateWindowExW returns, so creation messages, and
// windows made with no probe, go straight to DefWindowProcW.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!probe) return DefWindowProcW(window, message, wParam, lParam);
  if (IsMouseFamily(message)) probe->Note(window, message, wParam, lParam);
  switch (message) {
    case WM_NCHITTEST: {
      LRESULT code = DefWindowProcW(window, message, wParam, lParam);
      return code == HTCLIENT ? probe->clientHit : code;
    }
    case WM_SETCURSOR:
      if (probe->setCursorAnswer) return *probe->setCursorAnswer;
      break;
    case WM_MOUSEACTIVATE:
      if (probe->mouseActivateAnswer) return *probe->mouseActivateAnswer;
      break;
    // Tracking is requested only when the query shows nothing tracked. `tracked` then holds a
    // second query taken right after the request.
    case WM_MOUSEMOVE: {
      if (probe->cursorOnMove) SetCursor(probe->cursorOnMove);
      TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
      TrackMouseEvent(&query);
      if (probe->track && !query.dwFlags) {
        TRACKMOUSEEVENT request{sizeof request, probe->track, window, probe->hoverTime};
        TrackMouseEvent(&request);
        probe->tracked = TRACKMOUSEEVENT{sizeof request, TME_QUERY, nullptr, 0};
        TrackMouseEvent(&probe->tracked);
      }
      return 0;
    }
    // The proposed rectangle gets the current top and bottom, so the window can move only
    // sideways. TRUE reports that the rectangle was changed.
    case WM_MOVING:
      if (probe->holdVertically) {
        RECT now{};
        GetWindowRect(window, &now);
        auto* rect = reinterpret_cast<RECT*>(lParam);
        *rect = RECT{rect->left, now.top, rect->right, now.bottom};
      }
      return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// "Probe" double-clicks and shows the hand; "PlainProbe" has neither.
void RegisterProbes() {
  // The static initializer registers both classes once per process; RegisterClassExW's result is
  // not checked.
  static bool registered = [] {
    struct Class {
      LPCWSTR name;
      UINT style;
      LPCWSTR cursor;
    };
    // Probe has CS_DBLCLKS and the hand; PlainProbe has neither style nor cursor.
    for (const Class& c : {Class{u"Probe", CS_DBLCLKS, IDC_HAND}, Class{u"PlainProbe", 0, nullptr}}) {
      WNDCLASSEXW info{};
      info.cbSize = sizeof info;
      info.style = c.style;
      info.lpfnWndProc = ProbeProc;
      info.lpszClassName = c.name;
      info.hCursor = c.cursor ? LoadCursorW(nullptr, c.cursor) : nullptr;
      RegisterClassExW(&info);
    }
    return true;
  }();
  (void)registered;
}

// The id travels in the HMENU slot, as a child's id does. A null probe makes the window plain
// DefWindowProcW.
HWND MakeProbe(LPCWSTR className, DWORD style, RECT at, Probe* probe, HWND parent = nullptr, int id = 0) {
  RegisterProbes();
  HWND window = CreateWindowExW(0, className, u"probe", style, at.left, at.top, at.right - at.left, at.bottom - at.top,
                                parent, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(probe));
  return window;
}

// Controls are always visible children; no probe is attached, so what they do reaches a probe only
// through their parent.
HWND MakeControl(LPCWSTR className, DWORD style, RECT at, HWND parent, int id) {
  return CreateWindowExW(0, className, u"control", WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left,
                         at.bottom - at.top, parent, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
}

// The messages of the log among `wanted` (all when empty).
std::vector<UINT> Messages(const std::vector<MSG>& log, const std::vector<UINT>& wanted = {}) {
  // Keeps the log's order and its duplicates, which the sequence checks depend on.
  std::vector<UINT> messages;
  for (const MSG& m : log)
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), m.message) != wanted.end()) messages.push_back(m.message);
  return messages;
}

// The first `message` of the log; all zero when there is none.
MSG First(const std::vector<MSG>& log, UINT message) {
  for (const MSG& m : log)
    if (m.message == message) return m;
  return MSG{};
}

// Compares the found message with the one asked for, so a zero MSG from First counts as absent.
bool Has(const std::vector<MSG>& log, UINT message) { return First(log, message).message == message; }

// Turns a client point into the screen point that expectations about lParam or GetCursorPos use.
POINT ScreenPoint(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

class MouseTest : public korla::testing::MachineTest {
 protected:
  // Destroys the windows this thread made, so no window of one test lies under the pointer in the
  // next.
  void TearDown() override { DestroyThreadWindows(); }
};

// The sizing window covers 100..400 by 100..300, with the right and bottom edges exclusive, so
// (400,200) and (99,200) are outside it. (110,101) still gives HTTOPLEFT because the corner
// reaches along the top edge. The captioned popup cannot be resized, so its edge gives HTBORDER.
TEST_F(MouseTest, DefWindowProcHitTestsTheFrameTheCaptionAndTheClientArea) {
  HWND sizing = MakeProbe(u"PlainProbe", WS_OVERLAPPEDWINDOW, {100, 100, 400, 300}, nullptr);
  HWND fixed = MakeProbe(u"PlainProbe", WS_POPUP | WS_CAPTION, {500, 100, 700, 200}, nullptr);
  HWND bordered = MakeProbe(u"PlainProbe", WS_POPUP | WS_BORDER, {800, 100, 900, 200}, nullptr);
  struct Case {
    HWND window;
    POINT at;
    LRESULT code;
  } cases[] = {
      {sizing, {250, 200}, HTCLIENT},     {sizing, {250, 110}, HTCAPTION},     {sizing, {101, 200}, HTLEFT},
      {sizing, {398, 200}, HTRIGHT},      {sizing, {250, 101}, HTTOP},         {sizing, {250, 298}, HTBOTTOM},
      {sizing, {101, 101}, HTTOPLEFT},    {sizing, {110, 101}, HTTOPLEFT},     {sizing, {398, 101}, HTTOPRIGHT},
      {sizing, {101, 298}, HTBOTTOMLEFT}, {sizing, {398, 298}, HTBOTTOMRIGHT}, {sizing, {99, 200}, HTNOWHERE},
      {sizing, {400, 200}, HTNOWHERE},    {fixed, {501, 150}, HTBORDER},       {fixed, {600, 110}, HTCAPTION},
      {fixed, {600, 150}, HTCLIENT},      {bordered, {800, 150}, HTBORDER},    {bordered, {850, 150}, HTCLIENT},
  };
  // WM_NCHITTEST is sent directly with screen coordinates packed in lParam, bypassing delivery.
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(c.window, WM_NCHITTEST, 0, MAKELONG(c.at.x, c.at.y)), c.code) << c.at.x << "," << c.at.y;
}

// With the parent at (100,100), the label spans screen 110..210 by 110..130, the group box
// 250..390 by 110..260, and the button inside it 270..350 by 140..165. The hidden child spans
// 110..160 by 180..230, and the disabled one 110..160 by 240..290.
TEST_F(MouseTest, WindowFromPointLooksThroughWhatLetsTheMouseThrough) {
  HWND parent = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {100, 100, 400, 300}, nullptr);
  HWND label = MakeControl(u"Static", SS_LEFT, {10, 10, 110, 30}, parent, 1);
  HWND notifying = MakeControl(u"Static", SS_NOTIFY, {10, 40, 110, 60}, parent, 2);
  HWND group = MakeControl(u"Button", BS_GROUPBOX, {150, 10, 290, 160}, parent, 3);
  HWND inner = MakeControl(u"Button", BS_PUSHBUTTON, {170, 40, 250, 65}, parent, 4);
  HWND hidden = MakeProbe(u"PlainProbe", WS_CHILD, {10, 80, 60, 130}, nullptr, parent, 5);
  HWND disabled = MakeProbe(u"PlainProbe", WS_CHILD | WS_VISIBLE | WS_DISABLED, {10, 140, 60, 190}, nullptr, parent, 6);
  struct Case {
    POINT screen;
    HWND expected;
    const char* what;
  } cases[] = {
      {{115, 115}, parent, "a plain label lets the mouse through"},
      {{115, 145}, notifying, "a label that reports clicks takes it"},
      {{300, 150}, inner, "a group box lets it through to the button inside"},
      {{300, 230}, parent, "and to its dialog"},
      {{120, 190}, parent, "a hidden window is not there"},
      {{120, 250}, parent, "a disabled child passes it to its parent"},
      {{50, 350}, nullptr, "nothing there"},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(c.screen), c.expected) << c.what;

  // These points are client points of the parent. With CWP_ALL, ChildWindowFromPointEx returns the
  // group box, the hidden child and the disabled child that WindowFromPoint looks through. (-10,5)
  // is outside the parent, so the answer is null.
  struct ChildCase {
    POINT client;
    UINT flags;
    HWND expected;
  } children[] = {
      {{20, 15}, CWP_ALL, label},          {{20, 90}, CWP_ALL, hidden},           {{20, 90}, CWP_SKIPINVISIBLE, parent},
      {{20, 150}, CWP_ALL, disabled},      {{20, 150}, CWP_SKIPDISABLED, parent}, {{200, 150}, CWP_ALL, group},
      {{-10, 5}, CWP_ALL, nullptr},
  };
  for (const ChildCase& c : children)
    EXPECT_EQ(ChildWindowFromPointEx(parent, c.client, c.flags), c.expected) << c.client.x << "," << c.client.y;
  // Without flags, ChildWindowFromPoint behaves as CWP_ALL and returns the disabled child.
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{20, 150}), disabled);
}

TEST_F(MouseTest, TheWindowUnderThePointerGetsItsMessagesInClientCoordinates) {
  Probe parentProbe, childProbe;
  HWND parent = MakeProbe(u"Probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300}, &parentProbe);
  HWND child = MakeProbe(u"PlainProbe", WS_CHILD | WS_VISIBLE, {20, 20, 120, 70}, &childProbe, parent, 1);

  // MoveMouse takes a client point, so the order and fields checked below are exactly what one
  // move delivers.
  ASSERT_TRUE(automation::MoveMouse(parent, POINT{200, 150}));
  POINT at{};
  EXPECT_TRUE(GetCursorPos(&at));
  EXPECT_TRUE(at == ScreenPoint(parent, POINT{200, 150}));
  auto log = parentProbe.Take();
  ASSERT_EQ(Messages(log), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
  EXPECT_EQ(log[1].wParam, reinterpret_cast<WPARAM>(parent));
  EXPECT_EQ(log[1].lParam, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
  // No buttons and no Shift or Ctrl are down during a plain move.
  EXPECT_EQ(log[2].wParam, 0u);
  EXPECT_EQ(log[2].lParam, MAKELONG(200, 150));
  // The hand comes from the Probe class cursor.
  EXPECT_EQ(automation::ReadCursor(), LoadCursorW(nullptr, IDC_HAND)) << "the class cursor in the client area";

  // A child's parent is asked about the cursor first.
  ASSERT_TRUE(automation::ClickAt(child, POINT{5, 6}));
  log = childProbe.Take();
  const std::vector<UINT> click{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  EXPECT_EQ(Messages(log, click), click);
  EXPECT_EQ(First(log, WM_LBUTTONDOWN).wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(First(log, WM_LBUTTONDOWN).lParam, MAKELONG(5, 6));
  EXPECT_EQ(First(log, WM_LBUTTONUP).wParam, 0u);
  auto parentLog = parentProbe.Take();
  // The parent gets one WM_SETCURSOR for each of the move, the press and the release, each naming
  // the child in wParam.
  ASSERT_EQ(Messages(parentLog), (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_SETCURSOR}));
  EXPECT_EQ(parentLog[1].wParam, reinterpret_cast<WPARAM>(child));
  EXPECT_EQ(parentLog[1].lParam, MAKELONG(HTCLIENT, WM_LBUTTONDOWN));

  ASSERT_TRUE(automation::ClickAt(child, POINT{5, 6}, automation::MouseButton::kRight));
  log = childProbe.Take();
  EXPECT_EQ(Messages(log, {WM_RBUTTONDOWN, WM_RBUTTONUP}), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
  EXPECT_EQ(First(log, WM_RBUTTONDOWN).wParam, static_cast<WPARAM>(MK_RBUTTON));

  // Only a class that asks for double clicks gets them.
  const std::vector<UINT> buttons{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  // The child's PlainProbe class lacks CS_DBLCLKS, so its second press stays WM_LBUTTONDOWN. The
  // parent's Probe class gets WM_LBUTTONDBLCLK.
  ASSERT_TRUE(automation::DoubleClickAt(child, POINT{5, 6}));
  EXPECT_EQ(Messages(childProbe.Take(), buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  ASSERT_TRUE(automation::DoubleClickAt(parent, POINT{200, 150}));
  EXPECT_EQ(Messages(parentProbe.Take(), buttons),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

  // Outside the client area: the non-client messages, in screen coordinates, and the arrow.
  POINT caption = ScreenPoint(parent, POINT{150, -10});
  ASSERT_TRUE(automation::MoveMouse(parent, POINT{150, -10}));
  log = parentProbe.Take();
  ASSERT_TRUE(Has(log, WM_NCMOUSEMOVE));
  EXPECT_EQ(First(log, WM_NCMOUSEMOVE).wParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(First(log, WM_NCMOUSEMOVE).lParam, MAKELONG(caption.x, caption.y));
  EXPECT_FALSE(Has(log, WM_MOUSEMOVE));
  EXPECT_EQ(automation::ReadCursor(), LoadCursorW(nullptr, IDC_ARROW));
  // Client x = -2 lies in the left sizing border, so the hit code is HTLEFT and the cursor shows
  // the horizontal sizer.
  ASSERT_TRUE(automation::DoubleClickAt(parent, POINT{-2, 50}));  // the sizing border
  log = parentProbe.Take();
  EXPECT_EQ(Messages(log, {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK}),
            (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}));
  EXPECT_EQ(First(log, WM_NCLBUTTONDOWN).wParam, static_cast<WPARAM>(HTLEFT));
  EXPECT_EQ(automation::ReadCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
}

// Here the parent is the plain window and the child has the hand, the reverse of the previous
// test.
TEST_F(MouseTest, TheParentHasTheFirstSayAboutTheCursorThenTheClassCursorShows) {
  Probe parentProbe, childProbe;
  HWND parent = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {100, 100, 400, 300}, &parentProbe);
  HWND child = MakeProbe(u"Probe", WS_CHILD | WS_VISIBLE, {20, 20, 120, 70}, &childProbe, parent, 1);
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), wait = LoadCursorW(nullptr, IDC_WAIT), arrow = LoadCursorW(nullptr, IDC_ARROW);

  ASSERT_TRUE(automation::MoveMouse(child, POINT{5, 5}));
  EXPECT_EQ(automation::ReadCursor(), hand);
  EXPECT_EQ(GetCursor(), hand) << "set by this thread";

  // SetClassLongPtrW returns the previous class cursor, the hand. Because the parent answers TRUE,
  // the child's new wait cursor is not shown.
  parentProbe.setCursorAnswer = TRUE;
  EXPECT_EQ(SetClassLongPtrW(child, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(wait)), reinterpret_cast<ULONG_PTR>(hand));
  ASSERT_TRUE(automation::MoveMouse(child, POINT{6, 6}));
  EXPECT_EQ(automation::ReadCursor(), hand) << "the parent answered TRUE: the child's class cursor was not set";
  parentProbe.setCursorAnswer.reset();
  ASSERT_TRUE(automation::MoveMouse(child, POINT{7, 7}));
  EXPECT_EQ(automation::ReadCursor(), wait);

  // A class without a cursor leaves it to the window, as a page does that
  // sets the arrow at each move.
  EXPECT_EQ(SetClassLongPtrW(child, GCLP_HCURSOR, 0), reinterpret_cast<ULONG_PTR>(wait));
  EXPECT_EQ(GetClassLongPtrW(child, GCLP_HCURSOR), 0u);
  childProbe.cursorOnMove = arrow;
  ASSERT_TRUE(automation::MoveMouse(child, POINT{8, 8}));
  EXPECT_EQ(automation::ReadCursor(), arrow);
  childProbe.cursorOnMove = hand;
  ASSERT_TRUE(automation::MoveMouse(child, POINT{9, 9}));
  EXPECT_EQ(automation::ReadCursor(), hand);
  SetClassLongPtrW(child, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(hand));

  // The error is cleared first, so a stale ERROR_INVALID_INDEX cannot make the check pass.
  SetLastError(0);
  EXPECT_EQ(SetClassLongPtrW(child, -99, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

// Each system cursor gives the same handle on every load, no two are alike, and DestroyCursor
// succeeds while the handle stays usable: seen[0] is shown later.
TEST_F(MouseTest, SystemCursorsAreSharedHandlesThatShowUnlessHidden) {
  std::vector<HCURSOR> seen;
  for (LPCWSTR id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                     IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP}) {
    HCURSOR cursor = LoadCursorW(nullptr, id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, id), cursor) << "the same handle every time";
    EXPECT_EQ(std::find(seen.begin(), seen.end(), cursor), seen.end()) << "each its own";
    EXPECT_TRUE(DestroyCursor(cursor)) << "a shared cursor stays";
    seen.push_back(cursor);
  }
  // 32000 is not among the system cursor ids above, so the lookup fails with not found.
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32000)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x12345))), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x12345))));

  // SetCursor returns the cursor it replaces. ShowCursor keeps a counter that starts at 0, and the
  // cursor shows only while the counter is 0 or more: two hides reach -2, and it takes two shows
  // to bring it back.
  HWND window = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {100, 100, 400, 300}, nullptr);
  ASSERT_TRUE(automation::MoveMouse(window, POINT{5, 5}));
  HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
  SetCursor(cross);
  EXPECT_EQ(SetCursor(seen[0]), cross);
  EXPECT_EQ(GetCursor(), seen[0]);
  EXPECT_EQ(automation::ReadCursor(), seen[0]);
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(automation::ReadCursor(), nullptr) << "hidden";
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(automation::ReadCursor(), nullptr);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(automation::ReadCursor(), seen[0]);
  SetCursor(nullptr);
  EXPECT_EQ(automation::ReadCursor(), nullptr) << "no cursor set";
}

// A window at (900,500) with the pointer set to (950,520) gets client point (50,20). The move
// waits in the queue because this thread pumps nothing, so PeekMessageW can take it, with pt in
// screen coordinates.
TEST_F(MouseTest, SetCursorPosMovesThePointerOnTheScreenAndTellsTheWindowUnderIt) {
  POINT at{};
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_TRUE(at == (POINT{960, 540})) << "a new machine's pointer is in the middle of the screen";
  Probe probe;
  HWND window = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {900, 500, 1100, 600}, &probe);
  EXPECT_TRUE(SetCursorPos(950, 520));
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_TRUE(at == (POINT{950, 520}));
  EXPECT_EQ(WindowFromPoint(at), window);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  EXPECT_EQ(message.lParam, MAKELONG(50, 20));
  EXPECT_TRUE(message.pt == at);

  // Put back where it is: the window hears of it again.
  EXPECT_TRUE(SetCursorPos(at.x, at.y));
  EXPECT_TRUE(PeekMessageW(&message, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  // (-5,5000) is clamped to (0,1079), the screen's edges.
  EXPECT_TRUE(SetCursorPos(-5, 5000));
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_TRUE(at == (POINT{0, 1079})) << "kept on the screen";
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(MouseTest, AButtonCapturesTheMouseFromPressToRelease) {
  Probe probe;
  HWND parent = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {100, 100, 400, 300}, &probe);
  HWND button = MakeControl(u"Button", BS_PUSHBUTTON, {20, 20, 100, 50}, parent, 5);
  auto clicks = [&] {
    int count = 0;
    // A click counts only as a WM_COMMAND from control id 5 with BN_CLICKED in the high word.
    for (const MSG& m : probe.Take()) count += m.message == WM_COMMAND && m.wParam == MAKELONG(5, BN_CLICKED);
    return count;
  };

  EXPECT_TRUE(automation::Click(parent, 5));
  EXPECT_EQ(clicks(), 1);
  // The button spans 80 by 30 pixels, so (70,25) lies inside it.
  EXPECT_TRUE(automation::ClickAt(button, POINT{70, 25}));
  EXPECT_EQ(clicks(), 1);

  // Button client point (180,130) is parent client point (200,150), well outside the button.
  ASSERT_TRUE(automation::Drag(button, POINT{40, 15}, POINT{180, 130}));
  auto log = probe.Take();
  EXPECT_EQ(Messages(log, {WM_COMMAND}), std::vector<UINT>{}) << "released away from the button: no click";
  EXPECT_EQ(Messages(log, {WM_MOUSEMOVE, WM_LBUTTONUP}), std::vector<UINT>{WM_MOUSEMOVE})
      << "the button had the moves and the release; once it let go, the window under the pointer hears";

  // Parent client point (60,35) is button client point (40,15), on the button.
  ASSERT_TRUE(automation::Drag(parent, POINT{200, 150}, POINT{60, 35}));
  EXPECT_EQ(clicks(), 0) << "pressed elsewhere and released on the button";

  // Once the button is disabled, Click by id fails. A press on it reaches the parent at parent
  // client point (60,35).
  EnableWindow(button, FALSE);
  EXPECT_FALSE(automation::Click(parent, 5));
  ASSERT_TRUE(automation::ClickAt(button, POINT{40, 15}));
  log = probe.Take();
  EXPECT_EQ(Messages(log, {WM_COMMAND}), std::vector<UINT>{});
  ASSERT_TRUE(Has(log, WM_LBUTTONDOWN)) << "a disabled control passes the click to its parent";
  EXPECT_EQ(First(log, WM_LBUTTONDOWN).lParam, MAKELONG(60, 35));
}

TEST_F(MouseTest, APressActivatesItsWindowAsWmMouseActivateSays) {
  Probe firstProbe, childProbe, secondProbe;
  HWND first = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {100, 100, 300, 200}, &firstProbe);
  HWND child = MakeProbe(u"PlainProbe", WS_CHILD | WS_VISIBLE, {10, 10, 60, 60}, &childProbe, first, 1);
  HWND second = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {400, 100, 600, 200}, &secondProbe);
  // The window made last is in front, so a press on `first` falls outside the foreground window.
  ASSERT_EQ(GetForegroundWindow(), second);

  ASSERT_TRUE(automation::ClickAt(first, POINT{150, 50}));
  auto log = firstProbe.Take();
  // In the filtered log, the move brings one WM_SETCURSOR; on the press, WM_MOUSEACTIVATE comes
  // before its WM_SETCURSOR and WM_LBUTTONDOWN, and a last WM_SETCURSOR comes with the release.
  EXPECT_EQ(Messages(log, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR}));
  EXPECT_EQ(First(log, WM_MOUSEACTIVATE).wParam, reinterpret_cast<WPARAM>(first));
  EXPECT_EQ(First(log, WM_MOUSEACTIVATE).lParam, MAKELONG(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(GetForegroundWindow(), first);
  ASSERT_TRUE(automation::ClickAt(first, POINT{150, 50}));
  EXPECT_FALSE(Has(firstProbe.Take(), WM_MOUSEACTIVATE)) << "already in front";

  // A child lets its parent decide; the parent here keeps its window behind
  // and eats the press.
  SetForegroundWindow(second);
  // The child's default handling passes WM_MOUSEACTIVATE to this parent, whose answer eats only
  // the press: the release still reaches the child.
  firstProbe.mouseActivateAnswer = MA_NOACTIVATEANDEAT;
  ASSERT_TRUE(automation::ClickAt(child, POINT{5, 5}));
  log = childProbe.Take();
  EXPECT_TRUE(Has(log, WM_MOUSEACTIVATE));
  EXPECT_EQ(Messages(log, {WM_LBUTTONDOWN, WM_LBUTTONUP}), std::vector<UINT>{WM_LBUTTONUP});
  EXPECT_TRUE(Has(firstProbe.Take(), WM_MOUSEACTIVATE));
  EXPECT_EQ(GetForegroundWindow(), second);

  // A disabled window, such as the owner of a modal dialog, takes no input.
  EnableWindow(first, FALSE);
  ASSERT_TRUE(automation::ClickAt(first, POINT{150, 50}));
  log = firstProbe.Take();
  ASSERT_EQ(Messages(log), (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_SETCURSOR}));
  EXPECT_EQ(static_cast<short>(LOWORD(log[1].lParam)), HTERROR);
  EXPECT_EQ(HIWORD(log[1].lParam), static_cast<WORD>(WM_LBUTTONDOWN));
  EXPECT_EQ(WindowFromPoint(ScreenPoint(first, POINT{150, 50})), nullptr);
}

TEST_F(MouseTest, LeaveAndHoverAreNoticedOnTheMachinesClock) {
  Probe parentProbe, childProbe;
  HWND parent = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {200, 200, 500, 400}, &parentProbe);
  HWND child = MakeProbe(u"PlainProbe", WS_CHILD | WS_VISIBLE, {20, 20, 120, 70}, &childProbe, parent, 1);
  // The child spans screen 220..320 by 220..270, so client point (10,10) lies on it. A hover time
  // of 1 lets Hover fire almost at once.
  childProbe.track = TME_HOVER | TME_LEAVE;
  childProbe.hoverTime = 1;
  const std::vector<UINT> tracking{WM_MOUSEHOVER, WM_MOUSELEAVE};

  ASSERT_TRUE(automation::MoveMouse(child, POINT{10, 10}));
  EXPECT_EQ(childProbe.tracked.dwFlags, static_cast<DWORD>(TME_HOVER | TME_LEAVE));
  EXPECT_EQ(childProbe.tracked.hwndTrack, child);
  EXPECT_EQ(childProbe.tracked.dwHoverTime, 1u);
  ASSERT_TRUE(automation::Hover(child, POINT{10, 10}));
  auto log = childProbe.Take();
  EXPECT_EQ(Messages(log, tracking), std::vector<UINT>{WM_MOUSEHOVER});
  EXPECT_EQ(First(log, WM_MOUSEHOVER).lParam, MAKELONG(10, 10));
  // A hover ends the hover request, so a second Hover without a new move brings nothing.
  ASSERT_TRUE(automation::Hover(child, POINT{10, 10}));
  EXPECT_EQ(Messages(childProbe.Take(), tracking), std::vector<UINT>{}) << "one hover for each request";

  // Client point (250,150) of the parent lies outside the child.
  ASSERT_TRUE(automation::MoveMouse(parent, POINT{250, 150}));
  EXPECT_EQ(Messages(childProbe.Take(), tracking), std::vector<UINT>{WM_MOUSELEAVE});
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  ASSERT_TRUE(TrackMouseEvent(&query));
  EXPECT_EQ(query.dwFlags, 0u) << "leaving ends the tracking";

  // Asked while the pointer is elsewhere, the leave comes at once.
  TRACKMOUSEEVENT request{sizeof request, TME_LEAVE, child, 0};
  // The pointer is over the parent, not the child, so the leave is posted at once, and Settle
  // waits until the child has handled it.
  ASSERT_TRUE(TrackMouseEvent(&request));
  ASSERT_TRUE(automation::Settle(child));
  EXPECT_EQ(Messages(childProbe.Take(), tracking), std::vector<UINT>{WM_MOUSELEAVE});

  // A cancelled request tells nothing.
  childProbe.track = TME_LEAVE;
  ASSERT_TRUE(automation::MoveMouse(child, POINT{10, 10}));
  request.dwFlags = TME_CANCEL | TME_LEAVE;
  ASSERT_TRUE(TrackMouseEvent(&request));
  ASSERT_TRUE(automation::MoveMouse(parent, POINT{250, 150}));
  EXPECT_EQ(Messages(childProbe.Take(), tracking), std::vector<UINT>{});

  // cbSize 0 is rejected before the window is looked at; 0x7FFE names no window.
  request.cbSize = 0;
  EXPECT_FALSE(TrackMouseEvent(&request));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  request = TRACKMOUSEEVENT{sizeof request, TME_LEAVE, reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFE)), 0};
  EXPECT_FALSE(TrackMouseEvent(&request));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MouseTest, AWindowWhoseBodyAnswersHtCaptionIsDraggedByIt) {
  Probe probe;
  probe.clientHit = HTCAPTION;
  HWND window = nullptr;
  // The window lives on its own interface thread, so its move loop runs there while this thread
  // drives the pointer.
  InterfaceThread ui([&] {
    window = MakeProbe(u"PlainProbe", WS_POPUP | WS_VISIBLE, {300, 300, 500, 400}, &probe);
    MakeControl(u"Button", BS_PUSHBUTTON, {120, 60, 190, 90}, window, 9);
  });

  // A drag of (50,30) moves the window from (300,300) to (350,330), keeping its width of 200.
  ASSERT_TRUE(automation::Drag(window, POINT{20, 20}, POINT{70, 50}));
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 350);
  EXPECT_EQ(rect.top, 330);
  EXPECT_EQ(rect.right, 550);
  auto log = probe.Take();
  auto sequence = Messages(log, {WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVE, WM_CAPTURECHANGED,
                                 WM_EXITSIZEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_GE(sequence.size(), 7u);
  EXPECT_EQ(std::vector<UINT>(sequence.begin(), sequence.begin() + 3),
            (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE}));
  EXPECT_EQ(std::vector<UINT>(sequence.end() - 2, sequence.end()), (std::vector<UINT>{WM_CAPTURECHANGED, WM_EXITSIZEMOVE}));
  // Between the opening three messages and the closing two, WM_MOVING and WM_MOVE alternate,
  // starting with WM_MOVING at index 3.
  for (std::size_t i = 3; i + 2 < sequence.size(); ++i)
    EXPECT_EQ(sequence[i], (i % 2) ? WM_MOVING : WM_MOVE) << "the window follows the pointer, asked each time";
  EXPECT_EQ(First(log, WM_NCLBUTTONDOWN).wParam, static_cast<WPARAM>(HTCAPTION));
  // The low four bits of SC_MOVE carry the hit code HTCAPTION.
  EXPECT_EQ(First(log, WM_SYSCOMMAND).wParam, static_cast<WPARAM>(SC_MOVE | HTCAPTION));

  // The window may hold itself back while it is dragged.
  probe.holdVertically = true;
  // This drag of (-10,+50) moves the window only sideways, to left 340, because WM_MOVING holds
  // its top.
  ASSERT_TRUE(automation::Drag(window, POINT{20, 20}, POINT{10, 70}));
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 340);
  EXPECT_EQ(rect.top, 330);

  // Its controls still take their clicks.
  probe.Take();
  EXPECT_TRUE(automation::Click(window, 9));
  EXPECT_EQ(Messages(probe.Take(), {WM_COMMAND, WM_ENTERSIZEMOVE}), std::vector<UINT>{WM_COMMAND});
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 340);
}

}  // namespace
}  // namespace korla::user::testing
