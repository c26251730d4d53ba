/*
 * Delivers one mouse event from the machine's single pointer to the window that should get it, in
 * this process or in another. SendMouseInput first records the new position and buttons in the
 * shared pointer state, then tries the capture window, then asks the processes top first.
 * Whichever process owns the window runs DeliverLocal: it hit-tests, records the window now under
 * the pointer and tells the one it left, sends WM_MOUSEACTIVATE and WM_SETCURSOR, and posts the
 * client or non-client message. Requests to other processes travel through CallProcess as
 * PointerOp-tagged bodies that ServePointer reads back field by field, so writers and reader must
 * keep the same field order.
 */
#include "platform/user/mouse_input.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/user/automation.h"
#include "platform/user/channel.h"
#include "platform/user/cursor.h"
#include "platform/user/hit_test.h"
#include "platform/user/keyboard.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/mouse_tracking.h"
#include "platform/user/pointer.h"
#include "platform/user/queue.h"
#include "platform/user/remote.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

// Machine milliseconds another process has to deliver input and see it handled.
constexpr DWORD kDeliveryTimeout = 30000;
// Every CallProcess in this file waits this long; the bound is kDeliveryTimeout passed through the
// clock's AtLeastHostMs.
DWORD DeliveryBound() { return korla::clock::AtLeastHostMs(kDeliveryTimeout); }

// Numbering starts at 1; ServePointer writes 0 back for any op it does not know.
enum class PointerOp : std::uint32_t { kDeliver = 1, kWindowAt, kLeft };

// The windows that input was posted to, with their threads, to settle.
using Posted = std::vector<std::pair<DWORD, HWND>>;

// Both left presses map to WM_LBUTTONDOWN here; PostInput alone turns the second press into a
// double click. The final return covers values outside the enum that were cast from the wire.
UINT ClientMessage(MouseEvent event) {
  switch (event) {
    case MouseEvent::kMove: return WM_MOUSEMOVE;
    case MouseEvent::kLeftDown:
    case MouseEvent::kLeftDoubleDown: return WM_LBUTTONDOWN;
    case MouseEvent::kLeftUp: return WM_LBUTTONUP;
    case MouseEvent::kRightDown: return WM_RBUTTONDOWN;
    case MouseEvent::kRightUp: return WM_RBUTTONUP;
  }
  return WM_MOUSEMOVE;
}

// Only presses can activate a window through WM_MOUSEACTIVATE; moves and releases never do.
bool IsPress(MouseEvent event) {
  return event == MouseEvent::kLeftDown || event == MouseEvent::kLeftDoubleDown || event == MouseEvent::kRightDown;
}

// Tracks which buttons stay down across events. For example, with MK_LBUTTON (1) down, kRightDown
// gives 3, and a following kLeftUp gives 2.
UINT ButtonsAfter(MouseEvent event, UINT buttons) {
  switch (event) {
    case MouseEvent::kMove: return buttons;
    case MouseEvent::kLeftDown:
    case MouseEvent::kLeftDoubleDown: return buttons | MK_LBUTTON;
    case MouseEvent::kLeftUp: return buttons & ~MK_LBUTTON;
    case MouseEvent::kRightDown: return buttons | MK_RBUTTON;
    case MouseEvent::kRightUp: return buttons & ~MK_RBUTTON;
  }
  return buttons;
}

// Every thread is settled even after one has failed, because the call sits on the left of `&&`;
// the result is false if any of them failed.
bool SettleAll(const Posted& posted) {
  bool settled = true;
  for (auto [threadId, window] : posted) settled = SettleThread(threadId, window, automation::kDefaultTimeout) && settled;
  return settled;
}

// The pointer left `area` of `window`, a window of this or another process.
void TellLeft(HWND window, LRESULT area, bool settle, Posted& posted) {
  // A window of another process is told through that process, which settles the thread itself when
  // asked to; its reply is not read. For a local window, NotePointerLeft names the thread to
  // settle, and 0 means there is none.
  if (DWORD owner = remote::OwnerOf(window)) {
    WireWriter body;
    body.U32(static_cast<std::uint32_t>(PointerOp::kLeft)).U64(reinterpret_cast<std::uint64_t>(window));
    body.U32(static_cast<std::uint32_t>(area)).U32(settle);
    CallProcess(owner, Request::kPointer, body, DeliveryBound());
  } else if (DWORD threadId = NotePointerLeft(window, area)) {
    posted.emplace_back(threadId, window);
  }
}

// The pointer is now over `area` of `window` (nullptr: over no window), a
// window of thread `threadId` of `process`: the area it left is told, and
// the cursor of the window's thread shows.
void MovePointerTo(HWND window, LRESULT area, DWORD process, DWORD threadId, bool settle, Posted& posted) {
  // Over no window, the arrow shows and the pointer belongs to process 0, thread 0.
  ThreadCursor cursor = window ? CursorOfThread(threadId) : ThreadCursor{true, LoadCursorW(nullptr, IDC_ARROW), 0};
  PointerState before;
  // `before` keeps the old window and area so the leave can be told outside the lock. The cursor
  // changes only when the pointer passes to another thread; within one thread it is left to
  // WM_SETCURSOR.
  ChangePointer([&](PointerState& state) {
    before = state;
    state.under = window;
    state.area = area;
    if (state.mouseProcess == process && state.mouseThread == threadId) return;
    state.mouseProcess = process;
    state.mouseThread = threadId;
    ShowThreadCursor(state, cursor);
  });
  // A leave is told when the window changes, or when the pointer crosses between client and
  // non-client within one window. Going from HTCLIENT to HTCAPTION tells the client area it was
  // left; going from HTLEFT to HTCAPTION tells nothing.
  if (before.under && (before.under != window || (before.area == HTCLIENT) != (area == HTCLIENT)))
    TellLeft(before.under, before.area, settle, posted);
}

// WM_MOUSEACTIVATE for a press on a window outside the foreground window:
// activates it as the answer says; true when the press is to be eaten.
bool MouseActivate(const Hit& hit, UINT message) {
  // A press inside the foreground window's tree sends no WM_MOUSEACTIVATE at all.
  HWND root = GetAncestor(hit.window, GA_ROOT);
  if (!root || root == GetForegroundWindow()) return false;
  // wParam carries the top-level window; lParam carries the hit code in its low word and the mouse
  // message in its high word.
  LRESULT answer = SendMessageW(hit.window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root), MAKELONG(hit.code, message));
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) SetForegroundWindow(root);
  return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

void PostInput(const Hit& hit, DWORD threadId, MouseEvent event, POINT screen, UINT buttons) {
  MSG message{hit.window, ClientMessage(event), 0, 0, MessageTime(), screen, 0};
  // The second left press becomes WM_LBUTTONDBLCLK only when the window's class has CS_DBLCLKS;
  // otherwise it stays a plain WM_LBUTTONDOWN.
  if (hit.code == HTCLIENT) {
    if (event == MouseEvent::kLeftDoubleDown && (GetClassLongPtrW(hit.window, GCL_STYLE) & CS_DBLCLKS))
      message.message = WM_LBUTTONDBLCLK;
    POINT client = screen;
    ScreenToClient(hit.window, &client);
    message.wParam = MouseKeyFlags(buttons);
    message.lParam = MAKELONG(client.x, client.y);
  } else {
    // The non-client message comes from an offset, so WM_LBUTTONDOWN maps to WM_NCLBUTTONDOWN
    // because both families lie in the same order. Here a double press becomes WM_NCLBUTTONDBLCLK
    // without checking the class.
    message.message =
        event == MouseEvent::kLeftDoubleDown ? WM_NCLBUTTONDBLCLK : message.message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    message.wParam = static_cast<WPARAM>(hit.code);
    message.lParam = MAKELONG(screen.x, screen.y);
  }
  // The target thread's queue is looked up and posted to under the table lock.
  std::lock_guard guard(TableLock());
  PostLocked(*QueueOfLocked(threadId, true), message);
}

// Where input went: nowhere in this process, or to a window whose thread
// handled it in time or not.
enum class Delivery : std::uint32_t { kNone, kHandled, kUnsettled };

Delivery Settled(bool settled) { return settled ? Delivery::kHandled : Delivery::kUnsettled; }

// Delivers the event to the capture window, or else to the window of this
// process under the point.
Delivery DeliverLocal(MouseEvent event, POINT screen, UINT buttons, HWND capture, bool settle) {
  // A capture window gets every event as HTCLIENT, with no hit test at all.
  auto hit = capture ? std::optional<Hit>(Hit{capture, HTCLIENT}) : HitLocal(screen, true);
  if (!hit) return Delivery::kNone;
  DWORD threadId = ThreadOf(hit->window);
  // No thread means the window is gone. kNone then makes SendMouseInput drop the capture or ask
  // the next process.
  if (!threadId) return Delivery::kNone;
  Posted posted;
  MovePointerTo(hit->window, hit->code, GetCurrentProcessId(), threadId, settle, posted);
  UINT message = ClientMessage(event);
  // HTERROR, the answer for a disabled window, swallows the event, but WM_SETCURSOR is still sent.
  bool eaten = hit->code == HTERROR;
  if (!capture && IsPress(event) && !eaten) eaten = MouseActivate(*hit, message);
  // With the mouse captured, the cursor stays as the capturing window set it.
  if (!capture) SendMessageW(hit->window, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit->window), MAKELONG(hit->code, message));
  if (!eaten) {
    PostInput(*hit, threadId, event, screen, buttons);
    posted.emplace_back(threadId, hit->window);
  }
  // This is recorded after posting, whether or not the event was eaten.
  NotePointerOver(threadId, hit->window, screen);
  // Without `settle`, delivery counts as handled at once.
  return Settled(!settle || SettleAll(posted));
}

// The body's field order must match what ServePointer's kDeliver case reads. If the other process
// gives no reply, the result is kNone, as if it had no window there.
Delivery DeliverRemote(DWORD process, MouseEvent event, POINT screen, UINT buttons, HWND capture, bool settle) {
  WireWriter body;
  body.U32(static_cast<std::uint32_t>(PointerOp::kDeliver)).U32(static_cast<std::uint32_t>(event));
  body.U32(static_cast<std::uint32_t>(screen.x)).U32(static_cast<std::uint32_t>(screen.y)).U32(buttons);
  body.U64(reinterpret_cast<std::uint64_t>(capture)).U32(settle);
  auto reply = CallProcess(process, Request::kPointer, body, DeliveryBound());
  if (!reply) return Delivery::kNone;
  WireReader in(reply->data(), reply->size());
  return static_cast<Delivery>(in.U32());
}

// Asks the processes in the order their windows lie on the screen, until
// `ask` answers true: the one with the foreground window on top, then this
// one, then the others (listed only when those two answered false).
bool AskProcessesTopFirst(const std::function<bool(DWORD process)>& ask) {
  // The foreground window's process goes first and this process second. Both are asked without
  // listing the others, so the common case needs no listing.
  DWORD self = GetCurrentProcessId();
  DWORD top = self;
  if (HWND foreground = GetForegroundWindow())
    if (DWORD owner = remote::OwnerOf(foreground)) top = owner;
  if (ask(top) || (top != self && ask(self))) return true;
  auto others = ProcessesWithChannels();
  // Sorting by process id gives the remaining processes a fixed order from call to call.
  std::sort(others.begin(), others.end());
  for (DWORD process : others)
    if (process != top && process != self && ask(process)) return true;
  return false;
}

}  // namespace

// Bit 0x8000 of GetKeyState marks the key as down now.
WPARAM MouseKeyFlags(UINT buttons) {
  return buttons | ((GetKeyState(VK_SHIFT) & 0x8000) ? MK_SHIFT : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) ? MK_CONTROL : 0);
}

bool SendMouseInput(MouseEvent event, POINT screen, bool settle) {
  // The point is clamped to 0 through the screen width or height minus one, so the stored position
  // always lies on the screen.
  screen.x = std::clamp<LONG>(screen.x, 0, gdi::kScreenWidth - 1);
  screen.y = std::clamp<LONG>(screen.y, 0, gdi::kScreenHeight - 1);
  // The state returned by ChangePointer supplies the capture and the buttons used below.
  auto state = ChangePointer([&](PointerState& pointer) {
    pointer.position = screen;
    pointer.buttons = ButtonsAfter(event, pointer.buttons);
  });
  if (HWND capture = state.capture) {
    DWORD owner = remote::OwnerOf(capture);
    Delivery delivery = owner ? DeliverRemote(owner, event, screen, state.buttons, capture, settle)
                              : DeliverLocal(event, screen, state.buttons, capture, settle);
    // kNone means the capture window is gone. The capture is cleared only if it is still that
    // window, since another change may have replaced it meanwhile.
    if (delivery != Delivery::kNone) return delivery == Delivery::kHandled;
    // The capture window is gone.
    ChangePointer([&](PointerState& pointer) {
      if (pointer.capture == capture) pointer.capture = nullptr;
    });
  }
  DWORD self = GetCurrentProcessId();
  Delivery delivery = Delivery::kNone;
  // `delivery` keeps the answer from the last process asked, which is the one that found the
  // window.
  if (AskProcessesTopFirst([&](DWORD process) {
        delivery = process == self ? DeliverLocal(event, screen, state.buttons, nullptr, settle)
                                   : DeliverRemote(process, event, screen, state.buttons, nullptr, settle);
        return delivery != Delivery::kNone;
      }))
    return delivery == Delivery::kHandled;
  Posted posted;
  // No process had a window there, so the pointer is over nothing: the old window is told it was
  // left and the arrow shows.
  MovePointerTo(nullptr, HTNOWHERE, 0, 0, settle, posted);
  return !settle || SettleAll(posted);
}

// Each case reads its fields in the order its writer wrote them and answers with exactly one
// value.
void ServePointer(WireReader& in, WireWriter& out) {
  switch (static_cast<PointerOp>(in.U32())) {
    case PointerOp::kDeliver: {
      auto event = static_cast<MouseEvent>(in.U32());
      POINT screen{static_cast<LONG>(in.U32()), static_cast<LONG>(in.U32())};
      UINT buttons = in.U32();
      auto capture = reinterpret_cast<HWND>(in.U64());
      bool settle = in.U32();
      out.U32(static_cast<std::uint32_t>(DeliverLocal(event, screen, buttons, capture, settle)));
      return;
    }
    case PointerOp::kWindowAt: {
      POINT screen{static_cast<LONG>(in.U32()), static_cast<LONG>(in.U32())};
      auto hit = HitLocal(screen, false);
      out.U64(reinterpret_cast<std::uint64_t>(hit ? hit->window : nullptr));
      return;
    }
    case PointerOp::kLeft: {
      auto window = reinterpret_cast<HWND>(in.U64());
      // The area goes back through int32 so that negative hit codes such as HTERROR (-2) keep
      // their sign.
      auto area = static_cast<LRESULT>(static_cast<std::int32_t>(in.U32()));
      bool settle = in.U32();
      if (DWORD threadId = NotePointerLeft(window, area); threadId && settle) SettleThread(threadId, window, automation::kDefaultTimeout);
      out.U32(1);
      return;
    }
  }
  // Reached only for an op outside the enum.
  out.U32(0);
}

}  // namespace korla::user

using namespace korla::user;

// This never settles and always returns TRUE, so the WM_MOUSEMOVE waits in the queue of the window
// under the pointer.
BOOL WINAPI SetCursorPos(int x, int y) {
  SendMouseInput(MouseEvent::kMove, POINT{x, y}, false);
  return TRUE;
}

// The same top-first order as delivery is used: this process hit-tests itself, and another process
// answers kWindowAt with its window or null, in which case the next process is asked.
HWND WINAPI WindowFromPoint(POINT point) {
  DWORD self = GetCurrentProcessId();
  HWND window = nullptr;
  AskProcessesTopFirst([&](DWORD process) {
    if (process == self) {
      auto hit = HitLocal(point, false);
      window = hit ? hit->window : nullptr;
      return window != nullptr;
    }
    WireWriter body;
    body.U32(static_cast<std::uint32_t>(PointerOp::kWindowAt));
    body.U32(static_cast<std::uint32_t>(point.x)).U32(static_cast<std::uint32_t>(point.y));
    auto reply = CallProcess(process, Request::kPointer, body, DeliveryBound());
    if (!reply) return false;
    WireReader in(reply->data(), reply->size());
    window = reinterpret_cast<HWND>(in.U64());
    return window != nullptr;
  });
  return window;
}
