#include "platform/user/automation.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/kernel/text.h"
#include "platform/user/automation_internal.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/item_list.h"
#include "platform/user/list_controls.h"
#include "platform/user/list_view.h"
#include "platform/user/message.h"
#include "platform/user/mouse.h"
#include "platform/user/mouse_input.h"
#include "platform/user/mouse_tracking.h"
#include "platform/user/picture.h"
#include "platform/user/pointer.h"
#include "platform/user/queue.h"
#include "platform/user/remote.h"
#include "platform/user/scroll_bar_layout.h"
#include "platform/user/syslink.h"
#include "platform/user/system_menu.h"
#include "platform/user/window.h"

namespace korla::automation {
namespace {

constexpr DWORD kPollMs = 10;

constexpr int kDragSteps = 4;

// Sends mouse events at a point of the screen, each handled before the next.
bool MouseAtScreen(POINT screen, std::initializer_list<user::MouseEvent> events) {
  for (auto event : events)
    if (!user::SendMouseInput(event, screen, true)) return false;
  return true;
}

// The same at a point of a window of this process.
bool MouseAt(HWND window, POINT point, std::initializer_list<user::MouseEvent> events) {
  if (!IsWindow(window)) return false;
  ClientToScreen(window, &point);
  return MouseAtScreen(point, events);
}

// Presses the left button at `from`, moves the pointer to `to` in steps and
// releases it there (points of the screen).
bool DragOnScreen(POINT from, POINT to) {
  bool handled = user::SendMouseInput(user::MouseEvent::kMove, from, true) &&
                 user::SendMouseInput(user::MouseEvent::kLeftDown, from, true);
  for (int step = 1; handled && step <= kDragSteps; ++step)
    handled = user::SendMouseInput(
        user::MouseEvent::kMove, POINT{from.x + (to.x - from.x) * step / kDragSteps, from.y + (to.y - from.y) * step / kDragSteps},
        true);
  // The button goes up in any case, so that no capture outlives the drag.
  return user::SendMouseInput(user::MouseEvent::kLeftUp, to, true) && handled;
}

constexpr auto kClick = {user::MouseEvent::kMove, user::MouseEvent::kLeftDown, user::MouseEvent::kLeftUp};

// Clicks a control where a person would and waits for its thread to handle it.
bool ClickControl(HWND control) {
  if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
  RECT target{};
  GetClientRect(control, &target);
  RECT link{};  // a link control is clicked on its first link
  if (text::EqualsNoCase(ClassOf(control), WC_LINK) && SendMessageW(control, user::kLinkRectMessage, 0, reinterpret_cast<LPARAM>(&link)))
    target = link;
  return MouseAt(control, POINT{(target.left + target.right) / 2, (target.top + target.bottom) / 2}, kClick);
}

// Runs `act`, which moves the mouse and waits for `window`'s thread to handle
// each event, as a person's hand. When that thread is this one, the hand is
// another thread while this one handles its messages: a press that holds the
// mouse in a loop (on a scroll bar) then still gets its release.
bool ByHand(HWND window, const std::function<bool()>& act) {
  DWORD self = GetCurrentThreadId();
  if (ThreadOf(window) != self) return act();
  std::atomic<bool> done{false};
  bool acted = false;
  std::thread hand([&] {
    acted = act();
    done = true;
    PostThreadMessageW(self, WM_NULL, 0, 0);
  });
  std::optional<int> quit;
  MSG message;
  while (!done) {
    if (!GetMessageW(&message, nullptr, 0, 0)) {
      quit = static_cast<int>(message.wParam);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  hand.join();
  if (quit) PostQuitMessage(*quit);
  return acted;
}

// The middle of a list view's row (scrolled into view) or of a tab.
POINT ItemMiddle(HWND control, bool listView, WPARAM index) {
  RECT item{LVIR_LABEL, 0, 0, 0};
  if (listView) SendMessageW(control, LVM_ENSUREVISIBLE, index, FALSE);
  SendMessageW(control, listView ? LVM_GETITEMRECT : TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  return POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

HWND FocusOfThreadOf(HWND window) {
  DWORD threadId = GetWindowThreadProcessId(window, nullptr);
  HWND focus = user::FocusOfThread(threadId);
  return focus ? focus : window;
}

}  // namespace

DWORD HangGuard() { return clock::AtLeastHostMs(300000); }

bool WaitFor(const std::function<bool()>& condition, DWORD timeout) {
  std::uint64_t end = clock::NowMs() + timeout;
  for (;;) {
    if (condition()) return true;
    if (clock::NowMs() >= end) return false;
    clock::PollPauseMs(kPollMs);
  }
}

bool Seen(HWND window) {
  RECT rect{};
  return IsWindowVisible(window) && GetWindowRect(window, &rect) && rect.right > rect.left && rect.bottom > rect.top;
}

HWND WaitForWindow(LPCWSTR className, LPCWSTR title, DWORD timeout) {
  HWND found = nullptr;
  // A person sees a window once it is shown with a size: a dialog after WM_INITDIALOG.
  WaitFor(
      [&] {
        for (found = FindWindowW(className, title); found; found = FindWindowExW(nullptr, found, className, title))
          if (Seen(found)) return true;
        return false;
      },
      timeout);
  return found;
}

Picture TakePicture(HWND window) {
  if (user::remote::OwnerOf(window)) {
    auto reply = Forward(window, Op::kPicture);
    if (!reply) return {};
    user::WireReader in(reply->data(), reply->size());
    Picture picture;
    picture.outcome = static_cast<PictureOutcome>(in.U32());
    picture.png = in.Bytes();
    if (!in.ok() || (picture.outcome == PictureOutcome::kTaken) == picture.png.empty() || picture.outcome > PictureOutcome::kNoSize)
      return {};
    return picture;
  }
  // The picture lives with the sent message: a thread still drawing after the time-out keeps it.
  auto drawn = std::make_shared<Picture>();
  LRESULT handled = 0;
  if (!user::SendAndWait(window, user::kPictureMessage, 0, reinterpret_cast<LPARAM>(drawn.get()), ActionTimeout(), &handled, drawn) ||
      !handled)
    return {};
  return std::move(*drawn);
}

bool SavePicture(HWND window, const std::filesystem::path& path) {
  const Picture picture = TakePicture(window);
  if (picture.outcome != PictureOutcome::kTaken) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(picture.png.data()), static_cast<std::streamsize>(picture.png.size()));
  return static_cast<bool>(file.flush());
}

bool Settle(HWND window, DWORD timeout) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kSettle, 0, 0, {}, timeout));
  return user::SettleThread(ThreadOf(window), window, timeout);
}

bool SetText(HWND window, int id, std::u16string_view text) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kSetText, id, 0, text));
  HWND control = ControlOf(window, id);
  if (!control) return false;
  std::u16string value(text);
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()), SMTO_NORMAL,
                             ActionTimeout(), &result) && result;
}

bool Click(HWND window, int id) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kClick, id));
  return ClickControl(ControlOf(window, id));
}

bool Check(HWND window, int id, UINT state) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kCheck, id, state));
  HWND control = ControlOf(window, id);
  for (int tries = 0; control && tries < 3; ++tries) {
    if (static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) == state) return true;
    if (!ClickControl(control)) return false;
  }
  return control && static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) == state;
}

bool ChooseItem(HWND window, int id, std::u16string_view item) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kChooseItem, id, 0, item));
  auto control = ReadControl(window, id);
  if (!control || !control->enabled) return false;
  auto at = std::find(control->items.begin(), control->items.end(), item);
  if (at == control->items.end()) return false;
  auto index = static_cast<WPARAM>(at - control->items.begin());
  bool listView = text::EqualsNoCase(control->className, WC_LISTVIEWW);
  if (listView || text::EqualsNoCase(control->className, WC_TABCONTROLW))
    return MouseAt(control->handle, ItemMiddle(control->handle, listView, index), kClick);
  if (text::EqualsNoCase(control->className, u"ListBox") || text::EqualsNoCase(control->className, u"ComboBox")) {
    DWORD threadId = ThreadOf(control->handle);
    PostMessageW(control->handle, user::kChooseItemMessage, index, 0);
    return user::SettleThread(threadId, control->handle, kDefaultTimeout);
  }
  return false;
}

namespace {

// The list view `id` of the window, shown and enabled, and the middles of the
// rows of these texts; nullopt when one is not there.
std::optional<std::pair<Control, std::vector<POINT>>> ListRows(HWND window, int id, const std::vector<std::u16string>& items) {
  auto control = ReadControl(window, id);
  if (!control || !control->visible || !control->enabled || !text::EqualsNoCase(control->className, WC_LISTVIEWW)) return std::nullopt;
  std::vector<POINT> rows;
  for (const auto& item : items) {
    auto at = std::find(control->items.begin(), control->items.end(), item);
    if (at == control->items.end()) return std::nullopt;
    rows.push_back(ItemMiddle(control->handle, true, static_cast<WPARAM>(at - control->items.begin())));
  }
  return std::pair{std::move(*control), std::move(rows)};
}

// Clicks the points of a control with Ctrl and Shift held as `held` says,
// as the focus window's thread sees the keyboard.
bool ClickHolding(HWND control, UINT held, const std::vector<POINT>& points) {
  if (held == 0 || points.empty()) {
    for (POINT point : points)
      if (!MouseAt(control, point, kClick)) return false;
    return true;
  }
  HWND focus = FocusOfThreadOf(control);
  DWORD threadId = ThreadOf(focus);
  std::vector<WORD> keys;
  if (held & kControl) keys.push_back(VK_CONTROL);
  if (held & kShift) keys.push_back(VK_SHIFT);
  for (WORD key : keys)
    if (!PostMessageW(focus, WM_KEYDOWN, key, 1)) return false;
  if (!user::SettleThread(threadId, focus, kDefaultTimeout)) return false;
  bool clicked = true;
  for (std::size_t i = 0; clicked && i < points.size(); ++i) clicked = MouseAt(control, points[i], kClick);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) PostMessageW(focus, WM_KEYUP, *key, 0xC0000001);
  return user::SettleThread(threadId, focus, kDefaultTimeout) && clicked;
}

}  // namespace

bool ChooseItems(HWND window, int id, const std::vector<std::u16string>& items) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kChooseItems, id, 0, JoinTexts(items)));
  auto list = ListRows(window, id, items);
  if (!list || items.empty() || (items.size() > 1 && (list->first.style & LVS_SINGLESEL))) return false;
  auto& [control, rows] = *list;
  // A click on the first; Ctrl is held over the clicks on the others.
  return MouseAt(control.handle, rows.front(), kClick) &&
         ClickHolding(control.handle, kControl, std::vector<POINT>(rows.begin() + 1, rows.end()));
}

bool ClickItem(HWND window, int id, std::u16string_view item, UINT held) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kClickItem, id, held, item));
  auto list = ListRows(window, id, {std::u16string(item)});
  return list && ClickHolding(list->first.handle, held, list->second);
}

bool PressKey(HWND window, WORD key, UINT held) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kPressKey, static_cast<int>(held), key));
  HWND focus = FocusOfThreadOf(window);
  DWORD threadId = ThreadOf(focus);
  std::vector<WORD> modifiers;
  if (held & kControl) modifiers.push_back(VK_CONTROL);
  if (held & kShift) modifiers.push_back(VK_SHIFT);
  for (WORD modifier : modifiers)
    if (!PostMessageW(focus, WM_KEYDOWN, modifier, 1)) return false;
  if (!PostMessageW(focus, WM_KEYDOWN, key, 1)) return false;
  // The key may close its window before it is released; the release then goes
  // nowhere, and the thread itself takes the release of the keys held.
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
    if (!PostMessageW(focus, WM_KEYUP, *modifier, 0xC0000001)) PostThreadMessageW(threadId, WM_KEYUP, *modifier, 0xC0000001);
  return user::SettleThread(threadId, focus, kDefaultTimeout);
}

bool Type(HWND window, std::u16string_view text) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kType, 0, 0, text));
  HWND focus = FocusOfThreadOf(window);
  DWORD threadId = ThreadOf(focus);
  for (char16_t c : text)
    if (!PostMessageW(focus, WM_CHAR, c, 1)) return false;
  return user::SettleThread(threadId, focus, kDefaultTimeout);
}

bool MoveMouse(HWND window, POINT point) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kMoveMouse, static_cast<int>(Packed(point))));
  return MouseAt(window, point, {user::MouseEvent::kMove});
}

bool ClickAt(HWND window, POINT point, MouseButton button) {
  if (user::remote::OwnerOf(window))
    return ForwardedOk(Forward(window, Op::kClickAt, static_cast<int>(Packed(point)), static_cast<std::uint32_t>(button)));
  if (button == MouseButton::kLeft) return MouseAt(window, point, kClick);
  return MouseAt(window, point, {user::MouseEvent::kMove, user::MouseEvent::kRightDown, user::MouseEvent::kRightUp});
}

bool DoubleClickAt(HWND window, POINT point) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kDoubleClickAt, static_cast<int>(Packed(point))));
  using user::MouseEvent;
  return MouseAt(window, point,
                 {MouseEvent::kMove, MouseEvent::kLeftDown, MouseEvent::kLeftUp, MouseEvent::kLeftDoubleDown, MouseEvent::kLeftUp});
}

bool Drag(HWND window, POINT from, POINT to) {
  if (user::remote::OwnerOf(window))
    return ForwardedOk(Forward(window, Op::kDrag, static_cast<int>(Packed(from)), Packed(to)));
  if (!IsWindow(window)) return false;
  ClientToScreen(window, &from);
  ClientToScreen(window, &to);
  return DragOnScreen(from, to);
}

bool Hover(HWND window, POINT point) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kHover, static_cast<int>(Packed(point))));
  if (!MoveMouse(window, point)) return false;
  HWND under = user::ReadPointer().under;
  clock::SleepMs(user::HoverRemaining(under).value_or(user::kDefaultHoverTime));
  return !under || Settle(under);
}

HCURSOR ReadCursor() {
  auto pointer = user::ReadPointer();
  return pointer.cursorHidden ? nullptr : pointer.cursor;
}

bool Scroll(HWND window, int id, int bar, WORD code, int position) {
  if (user::remote::OwnerOf(window))
    return ForwardedOk(Forward(window, Op::kScroll, id, MAKEWORD(code, bar), {}, kDefaultTimeout, position));
  using user::ScrollBarPart;
  HWND control = ControlOf(window, id);
  if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
  auto layout = user::LayOutScrollBar(control, bar);
  if (!layout || !layout->Acts()) return false;
  if (code == SB_TOP || code == SB_BOTTOM) {
    UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    PostMessageW(control, message, code, 0);
    PostMessageW(control, message, SB_ENDSCROLL, 0);
    return user::SettleThread(ThreadOf(control), control, kDefaultTimeout);
  }
  ScrollBarPart part = code == SB_LINEUP          ? ScrollBarPart::kFirstArrow
                       : code == SB_LINEDOWN      ? ScrollBarPart::kLastArrow
                       : code == SB_PAGEUP        ? ScrollBarPart::kTrackBefore
                       : code == SB_PAGEDOWN      ? ScrollBarPart::kTrackAfter
                       : code == SB_THUMBPOSITION ? ScrollBarPart::kThumb
                                                  : ScrollBarPart::kNone;
  auto middle = layout->MiddleOf(part);
  if (!middle || !layout->PartActs(part)) return false;
  POINT press = user::WindowToScreenPoint(control, *middle);
  if (part != ScrollBarPart::kThumb) return ByHand(control, [&] { return MouseAtScreen(press, kClick); });
  // The thumb is dragged along the track as far as moves it to `position`.
  POINT to = *middle;
  (layout->vertical ? to.y : to.x) += layout->ThumbOffset(position) - layout->ThumbOffset(layout->state.pos);
  to = user::WindowToScreenPoint(control, to);
  return ByHand(control, [&] { return DragOnScreen(press, to); });
}

bool ClickCloseBox(HWND window) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kClickCloseBox));
  auto box = user::CloseBoxRect(window);
  RECT rect{};
  if (!box || !user::CloseEnabled(window) || !IsWindowVisible(window) || !GetWindowRect(window, &rect)) return false;
  LONG x = (box->left + box->right) / 2;
  if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) x = rect.right - rect.left - 1 - x;
  POINT at{rect.left + x, rect.top + (box->top + box->bottom) / 2};
  return ByHand(window, [&] { return MouseAtScreen(at, kClick); });
}

bool AnswerMessageBox(HWND box, int buttonId) { return ReadMessageBox(box) && Click(box, buttonId); }

}  // namespace korla::automation
