#include "platform/user/automation.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/user/automation_serving.h"
#include "platform/user/channel.h"
#include "platform/user/common_controls.h"
#include "platform/user/controls.h"
#include "platform/user/item_list.h"
#include "platform/user/list_controls.h"
#include "platform/user/list_view.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/mouse.h"
#include "platform/user/mouse_input.h"
#include "platform/user/mouse_tracking.h"
#include "platform/user/picture.h"
#include "platform/user/pointer.h"
#include "platform/user/queue.h"
#include "platform/user/remote.h"
#include "platform/user/scroll_bar_layout.h"
#include "platform/user/syslink.h"
#include "platform/user/tool_tip.h"
#include "platform/user/track_popup.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::automation {
namespace {

constexpr DWORD kPollMs = 10;

bool SettleThread(DWORD threadId, HWND window, DWORD timeout);

DWORD ThreadOf(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

std::u16string ClassOf(HWND window) {
  WCHAR name[256];
  int length = GetClassNameW(window, name, 256);
  return std::u16string(name, static_cast<std::size_t>(length));
}

std::u16string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kDefaultTimeout, &length)) return {};
  std::u16string text(length + 1, u'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                      kDefaultTimeout, &copied);
  text.resize(copied);
  return text;
}

HANDLE PictureOf(HWND handle, const std::u16string& className, DWORD style) {
  if (text::EqualsNoCase(className, u"Static") && ((style & SS_TYPEMASK) == SS_BITMAP || (style & SS_TYPEMASK) == SS_ICON)) {
    UINT type = (style & SS_TYPEMASK) == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    return reinterpret_cast<HANDLE>(SendMessageW(handle, STM_GETIMAGE, type, 0));
  }
  if (text::EqualsNoCase(className, u"Button") && (style & (BS_BITMAP | BS_ICON)))
    return reinterpret_cast<HANDLE>(SendMessageW(handle, BM_GETIMAGE, (style & BS_ICON) ? IMAGE_ICON : IMAGE_BITMAP, 0));
  return nullptr;
}

// A control as seen from `window`, one of its ancestors.
Control Describe(HWND window, HWND handle) {
  Control control;
  control.handle = handle;
  GetClientRect(handle, &control.rect);
  MapWindowPoints(handle, window, reinterpret_cast<LPPOINT>(&control.rect), 2);
  control.id = GetDlgCtrlID(handle);
  control.className = ClassOf(handle);
  control.text = TextOf(handle);
  control.style = static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE));
  control.visible = IsWindowVisible(handle);
  control.enabled = IsWindowEnabled(handle);
  control.focused = user::FocusOfThread(GetWindowThreadProcessId(handle, nullptr)) == handle;
  control.horizontalScroll = GetScrollPos(handle, SB_HORZ);
  control.verticalScroll = GetScrollPos(handle, SB_VERT);
  if (text::EqualsNoCase(control.className, u"Button")) control.check = static_cast<UINT>(SendMessageW(handle, BM_GETCHECK, 0, 0));
  control.picture = PictureOf(handle, control.className, control.style);
  if (text::EqualsNoCase(control.className, WC_TABCONTROLW)) {
    auto count = static_cast<int>(SendMessageW(handle, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR buffer[256] = {};
      TCITEMW item{TCIF_TEXT, 0, 0, buffer, 256, 0, 0};
      SendMessageW(handle, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      control.items.emplace_back(buffer);
    }
    control.selection = static_cast<int>(SendMessageW(handle, TCM_GETCURSEL, 0, 0));
  }
  if (text::EqualsNoCase(control.className, WC_LISTVIEWW)) {
    auto count = static_cast<int>(SendMessageW(handle, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR buffer[256] = {};
      LVITEMW item{};
      item.pszText = buffer;
      item.cchTextMax = 256;
      SendMessageW(handle, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      control.items.emplace_back(buffer);
    }
    control.selection = static_cast<int>(SendMessageW(handle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  bool list = text::EqualsNoCase(control.className, u"ListBox"), combo = text::EqualsNoCase(control.className, u"ComboBox");
  if (list || combo) {
    auto count = static_cast<int>(SendMessageW(handle, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    // An owner-drawn control without strings holds only data: its items read as empty texts.
    DWORD ownerDraw = list ? LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE : CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE;
    bool strings = !(control.style & ownerDraw) || (control.style & (list ? LBS_HASSTRINGS : CBS_HASSTRINGS));
    for (int i = 0; i < count && !strings; ++i) control.items.emplace_back();
    for (int i = 0; i < count && strings; ++i) {
      auto length = SendMessageW(handle, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      std::u16string item(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
      SendMessageW(handle, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
      item.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
      control.items.push_back(std::move(item));
    }
    control.selection = static_cast<int>(SendMessageW(handle, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
  }
  return control;
}

// A control of the window by its id, also inside its pages (the child
// dialogs of a property sheet); a visible one before a hidden one.
HWND ControlOf(HWND window, int id) {
  struct Search {
    int id;
    HWND visible = nullptr;
    HWND hidden = nullptr;
  } search{id};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) {
        auto* s = reinterpret_cast<Search*>(param);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        (IsWindowVisible(child) ? s->visible : s->hidden) = child;
        return s->visible ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.visible ? search.visible : search.hidden;
}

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

// A point travels to another process packed as a Windows LPARAM packs it.
std::uint32_t Packed(POINT point) { return static_cast<std::uint32_t>(MAKELONG(point.x, point.y)); }
POINT Unpacked(std::uint32_t value) { return POINT{GET_X_LPARAM(value), GET_Y_LPARAM(value)}; }

HWND FocusOfThreadOf(HWND window) {
  DWORD threadId = GetWindowThreadProcessId(window, nullptr);
  HWND focus = user::FocusOfThread(threadId);
  return focus ? focus : window;
}

// Waits until a thread has handled what was posted to it, or until `window`
// (the window acted on) is gone. The thread is named by the caller, who looked
// it up before acting, because the action may destroy the window.
bool SettleThread(DWORD threadId, HWND window, DWORD timeout) {
  if (!threadId) return false;
  if (threadId == GetCurrentThreadId()) {
    // Our own window: run what is waiting in our queue.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return true;
  }
  std::unique_lock lock(user::TableLock());
  auto deadline = clock::Deadline(timeout);
  // Done when the thread has come to a marker with nothing posted after it
  // (what the action posted in turn is handled too), or when the window is
  // gone (the action ended the dialog and the thread went on with other work).
  for (;;) {
    auto marker = user::PostSettleMarkerLocked(threadId);
    if (!marker) return false;
    if (!marker->changed.wait_until(lock, deadline, [&] { return marker->reached || !user::FindWindowLocked(window); }))
      return false;
    if (!marker->reached || marker->queueEmpty) return true;
  }
}

enum class Op : std::uint32_t {
  kReadControls = 1,
  kReadControl,
  kSetText,
  kClick,
  kCheck,
  kPressKey,
  kType,
  kReadMessageBox,
  kSettle,
  kPicture,
  kChooseItem,
  kToolTip,
  kReadMenu,
  kChooseMenuItem,
  kChooseMenuPath,
  kSubMenuWindow,
  kMoveMouse,
  kClickAt,
  kDoubleClickAt,
  kDrag,
  kHover,
  kScroll,
};

void WriteControl(user::WireWriter& out, const Control& control) {
  out.U64(reinterpret_cast<std::uint64_t>(control.handle)).U32(static_cast<std::uint32_t>(control.id));
  out.Text(control.className).Text(control.text).U32(control.style);
  out.U32(control.visible).U32(control.enabled).U32(control.focused).U32(control.check);
  out.U32(static_cast<std::uint32_t>(control.items.size()));
  for (const auto& item : control.items) out.Text(item);
  out.U32(static_cast<std::uint32_t>(control.selection));
  out.U64(reinterpret_cast<std::uint64_t>(control.picture));
  out.U32(static_cast<std::uint32_t>(control.horizontalScroll)).U32(static_cast<std::uint32_t>(control.verticalScroll));
  for (LONG edge : {control.rect.left, control.rect.top, control.rect.right, control.rect.bottom}) out.U32(static_cast<std::uint32_t>(edge));
}

Control ReadControlFrom(user::WireReader& in) {
  Control control;
  control.handle = reinterpret_cast<HWND>(in.U64());
  control.id = static_cast<int>(in.U32());
  control.className = in.Text();
  control.text = in.Text();
  control.style = in.U32();
  control.visible = in.U32();
  control.enabled = in.U32();
  control.focused = in.U32();
  control.check = in.U32();
  for (std::uint32_t count = in.U32(); count > 0 && in.ok(); --count) control.items.push_back(in.Text());
  control.selection = static_cast<int>(in.U32());
  control.picture = reinterpret_cast<HANDLE>(in.U64());
  control.horizontalScroll = static_cast<int>(in.U32());
  control.verticalScroll = static_cast<int>(in.U32());
  for (LONG* edge : {&control.rect.left, &control.rect.top, &control.rect.right, &control.rect.bottom}) *edge = static_cast<LONG>(in.U32());
  return control;
}

// Runs an automation request in the process that owns the window; nullopt
// when the window is ours or that process did not answer.
std::optional<std::vector<char>> Forward(HWND window, Op op, int id = 0, std::uint32_t state = 0,
                                         std::u16string_view text = {}, DWORD timeout = kDefaultTimeout) {
  DWORD pid = user::remote::OwnerOf(window);
  if (!pid) return std::nullopt;
  user::WireWriter body;
  body.U32(static_cast<std::uint32_t>(op)).U64(reinterpret_cast<std::uint64_t>(window));
  body.U32(static_cast<std::uint32_t>(id)).U32(state).Text(text).U32(timeout);
  return user::CallProcess(pid, user::Request::kAutomation, body, timeout + kDefaultTimeout);
}

bool ForwardedOk(const std::optional<std::vector<char>>& reply) {
  if (!reply) return false;
  user::WireReader in(reply->data(), reply->size());
  return in.U32() != 0;
}

}  // namespace

std::vector<Window> ListWindows() {
  std::vector<Window> windows;
  EnumWindows(
      [](HWND handle, LPARAM param) {
        Window window;
        window.handle = handle;
        GetWindowThreadProcessId(handle, &window.processId);
        window.className = ClassOf(handle);
        window.text = TextOf(handle);
        window.visible = IsWindowVisible(handle);
        window.enabled = IsWindowEnabled(handle);
        reinterpret_cast<std::vector<Window>*>(param)->push_back(std::move(window));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<Control> ReadControls(HWND window) {
  if (auto reply = Forward(window, Op::kReadControls)) {
    user::WireReader in(reply->data(), reply->size());
    std::vector<Control> controls;
    for (std::uint32_t count = in.U32(); count > 0 && in.ok(); --count) controls.push_back(ReadControlFrom(in));
    return controls;
  }
  std::vector<HWND> handles;
  EnumChildWindows(
      window, [](HWND handle, LPARAM param) { reinterpret_cast<std::vector<HWND>*>(param)->push_back(handle); return TRUE; },
      reinterpret_cast<LPARAM>(&handles));
  std::vector<Control> controls;
  for (HWND handle : handles) controls.push_back(Describe(window, handle));
  return controls;
}

std::optional<Control> ReadControl(HWND window, int id) {
  if (auto reply = Forward(window, Op::kReadControl, id)) {
    user::WireReader in(reply->data(), reply->size());
    if (!in.U32()) return std::nullopt;
    return ReadControlFrom(in);
  }
  HWND control = ControlOf(window, id);
  if (!control) return std::nullopt;
  return Describe(window, control);
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeout) {
  std::uint64_t end = clock::NowMs() + timeout;
  for (;;) {
    if (condition()) return true;
    if (clock::NowMs() >= end) return false;
    clock::SleepMs(kPollMs);
  }
}

HWND WaitForWindow(LPCWSTR className, LPCWSTR title, DWORD timeout) {
  HWND found = nullptr;
  // A person sees a window once it is shown: a dialog after WM_INITDIALOG.
  WaitFor(
      [&] {
        for (found = FindWindowW(className, title); found; found = FindWindowExW(nullptr, found, className, title))
          if (IsWindowVisible(found)) return true;
        return false;
      },
      timeout);
  return found;
}

bool SavePicture(HWND window, const std::filesystem::path& path) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kPicture, 0, 0, text::Utf8ToUtf16(path.string())));
  DWORD_PTR written = 0;
  return SendMessageTimeoutW(window, user::kPictureMessage, 0, reinterpret_cast<LPARAM>(&path), SMTO_NORMAL,
                             kDefaultTimeout, &written) &&
         written;
}

bool Settle(HWND window, DWORD timeout) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kSettle, 0, 0, {}, timeout));
  return SettleThread(ThreadOf(window), window, timeout);
}

bool SetText(HWND window, int id, std::u16string_view text) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kSetText, id, 0, text));
  HWND control = ControlOf(window, id);
  if (!control) return false;
  std::u16string value(text);
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()), SMTO_NORMAL,
                             kDefaultTimeout, &result) && result;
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
  if (listView || text::EqualsNoCase(control->className, WC_TABCONTROLW)) {
    RECT tab{LVIR_LABEL, 0, 0, 0};
    if (listView) SendMessageW(control->handle, LVM_ENSUREVISIBLE, index, FALSE);
    SendMessageW(control->handle, listView ? LVM_GETITEMRECT : TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&tab));
    POINT point{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    MapWindowPoints(control->handle, window, &point, 1);
    return ClickAt(window, point);
  }
  if (text::EqualsNoCase(control->className, u"ListBox") || text::EqualsNoCase(control->className, u"ComboBox")) {
    DWORD threadId = ThreadOf(control->handle);
    PostMessageW(control->handle, user::kChooseItemMessage, index, 0);
    return SettleThread(threadId, control->handle, kDefaultTimeout);
  }
  return false;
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
  return SettleThread(threadId, focus, kDefaultTimeout);
}

bool Type(HWND window, std::u16string_view text) {
  if (user::remote::OwnerOf(window)) return ForwardedOk(Forward(window, Op::kType, 0, 0, text));
  HWND focus = FocusOfThreadOf(window);
  DWORD threadId = ThreadOf(focus);
  for (char16_t c : text)
    if (!PostMessageW(focus, WM_CHAR, c, 1)) return false;
  return SettleThread(threadId, focus, kDefaultTimeout);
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
    return ForwardedOk(Forward(window, Op::kScroll, id, MAKELONG(MAKEWORD(code, bar), static_cast<WORD>(position))));
  using user::ScrollBarPart;
  HWND control = ControlOf(window, id);
  if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
  auto layout = user::LayOutScrollBar(control, bar);
  if (!layout || !layout->Acts()) return false;
  if (code == SB_TOP || code == SB_BOTTOM) {
    UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    PostMessageW(control, message, code, 0);
    PostMessageW(control, message, SB_ENDSCROLL, 0);
    return SettleThread(ThreadOf(control), control, kDefaultTimeout);
  }
  ScrollBarPart part = code == SB_LINEUP          ? ScrollBarPart::kFirstArrow
                       : code == SB_LINEDOWN      ? ScrollBarPart::kLastArrow
                       : code == SB_PAGEUP        ? ScrollBarPart::kTrackBefore
                       : code == SB_PAGEDOWN      ? ScrollBarPart::kTrackAfter
                       : code == SB_THUMBPOSITION ? ScrollBarPart::kThumb
                                                  : ScrollBarPart::kNone;
  auto middle = layout->MiddleOf(part);
  if (!middle || (part == ScrollBarPart::kFirstArrow && !layout->FirstArrowActs()) ||
      (part == ScrollBarPart::kLastArrow && !layout->LastArrowActs()))
    return false;
  POINT press = user::WindowToScreenPoint(control, *middle);
  if (part != ScrollBarPart::kThumb) return ByHand(control, [&] { return MouseAtScreen(press, kClick); });
  // The thumb is dragged along the track as far as moves it to `position`.
  POINT to = *middle;
  (layout->vertical ? to.y : to.x) += layout->ThumbOffset(position) - layout->ThumbOffset(layout->state.pos);
  to = user::WindowToScreenPoint(control, to);
  return ByHand(control, [&] { return DragOnScreen(press, to); });
}

std::vector<MenuEntry> ReadMenu(HWND menuWindow) {
  std::vector<MenuEntry> entries;
  if (auto reply = Forward(menuWindow, Op::kReadMenu)) {
    user::WireReader in(reply->data(), reply->size());
    for (std::uint32_t count = in.U32(); count > 0 && in.ok(); --count) {
      MenuEntry entry;
      entry.text = in.Text();
      entry.id = in.U32();
      std::uint32_t flags = in.U32();
      entry.enabled = flags & 1;
      entry.checked = flags & 2;
      entry.isDefault = flags & 4;
      entry.separator = flags & 8;
      entries.push_back(std::move(entry));
    }
    return entries;
  }
  std::vector<user::MenuItem> items;
  DWORD_PTR read = 0;
  SendMessageTimeoutW(menuWindow, user::kReadMenuItemsMessage, 0, reinterpret_cast<LPARAM>(&items), SMTO_NORMAL,
                      kDefaultTimeout, &read);
  for (const auto& item : items)
    entries.push_back(MenuEntry{item.text, item.id, !(item.flags & (MF_GRAYED | MF_DISABLED)), (item.flags & MF_CHECKED) != 0,
                                (item.flags & MF_DEFAULT) != 0, (item.flags & MF_SEPARATOR) != 0});
  return entries;
}

bool ChooseMenuItem(HWND menuWindow, std::u16string_view text) {
  if (user::remote::OwnerOf(menuWindow)) return ForwardedOk(Forward(menuWindow, Op::kChooseMenuItem, 0, 0, text));
  auto entries = ReadMenu(menuWindow);
  auto plain = [](std::u16string_view label) {
    std::u16string out;
    for (char16_t c : label)
      if (c != u'&') out.push_back(c);
    return out;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].separator || plain(entries[i].text) != plain(text)) continue;
    if (!entries[i].enabled) return false;
    DWORD threadId = ThreadOf(menuWindow);
    PostMessageW(menuWindow, user::kChooseMenuItemMessage, i, 0);
    return SettleThread(threadId, menuWindow, kDefaultTimeout);
  }
  return false;
}

bool ChooseMenuPath(HWND menuWindow, const std::vector<std::u16string>& path) {
  if (user::remote::OwnerOf(menuWindow)) {
    // The path travels as one text, its steps apart by a zero character.
    std::u16string joined;
    for (const auto& step : path) joined.append(step).push_back(u'\0');
    return ForwardedOk(Forward(menuWindow, Op::kChooseMenuPath, 0, 0, joined));
  }
  HWND at = menuWindow;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!at || !ChooseMenuItem(at, path[i])) return false;
    if (i + 1 < path.size()) at = SubMenuWindow(at);
  }
  return !path.empty();
}

HWND SubMenuWindow(HWND menuWindow) {
  if (auto reply = Forward(menuWindow, Op::kSubMenuWindow)) {
    user::WireReader in(reply->data(), reply->size());
    return reinterpret_cast<HWND>(in.U64());
  }
  DWORD_PTR window = 0;
  SendMessageTimeoutW(menuWindow, user::kOpenedSubMenuMessage, 0, 0, SMTO_NORMAL, kDefaultTimeout, &window);
  return reinterpret_cast<HWND>(window);
}

std::optional<std::u16string> ReadToolTip(HWND window, int id) {
  if (auto reply = Forward(window, Op::kToolTip, id)) {
    user::WireReader in(reply->data(), reply->size());
    if (!in.U32()) return std::nullopt;
    return in.Text();
  }
  HWND control = ControlOf(window, id);
  if (!control) return std::nullopt;
  std::vector<HWND> tips;
  {
    std::lock_guard guard(user::TableLock());
    for (HWND handle : user::TopLevelWindowsLocked())
      if (auto tip = user::FindWindowLocked(handle); tip && tip->windowClass->name == TOOLTIPS_CLASSW) tips.push_back(handle);
  }
  for (HWND tip : tips) {
    std::u16string text;
    DWORD_PTR found = 0;
    if (SendMessageTimeoutW(tip, user::kToolTipTextMessage, reinterpret_cast<WPARAM>(control), reinterpret_cast<LPARAM>(&text),
                            SMTO_NORMAL, kDefaultTimeout, &found) &&
        found)
      return text;
  }
  return std::nullopt;
}

std::optional<MessageBoxContent> ReadMessageBox(HWND box) {
  if (auto reply = Forward(box, Op::kReadMessageBox)) {
    user::WireReader in(reply->data(), reply->size());
    if (!in.U32()) return std::nullopt;
    MessageBoxContent content;
    content.text = in.Text();
    content.caption = in.Text();
    content.flags = in.U32();
    return content;
  }
  HANDLE flags = GetPropW(box, user::kMessageBoxFlagsProperty);
  HWND textControl = GetDlgItem(box, user::kMessageBoxTextId);
  if (!textControl) return std::nullopt;
  return MessageBoxContent{TextOf(textControl), TextOf(box), static_cast<UINT>(reinterpret_cast<ULONG_PTR>(flags))};
}

bool AnswerMessageBox(HWND box, int buttonId) { return ReadMessageBox(box) && Click(box, buttonId); }

}  // namespace korla::automation

namespace korla::user {

void ServeAutomation(WireReader& in, WireWriter& out) {
  using namespace korla::automation;
  auto op = static_cast<Op>(in.U32());
  auto window = reinterpret_cast<HWND>(in.U64());
  int id = static_cast<int>(in.U32());
  std::uint32_t state = in.U32();
  std::u16string text = in.Text();
  DWORD timeout = in.U32();
  switch (op) {
    case Op::kReadControls: {
      auto controls = ReadControls(window);
      out.U32(static_cast<std::uint32_t>(controls.size()));
      for (const auto& control : controls) WriteControl(out, control);
      return;
    }
    case Op::kReadControl: {
      auto control = ReadControl(window, id);
      out.U32(control.has_value());
      if (control) WriteControl(out, *control);
      return;
    }
    case Op::kReadMessageBox: {
      auto content = ReadMessageBox(window);
      out.U32(content.has_value());
      if (content) out.Text(content->text).Text(content->caption).U32(content->flags);
      return;
    }
    case Op::kSetText: out.U32(SetText(window, id, text)); return;
    case Op::kClick: out.U32(Click(window, id)); return;
    case Op::kCheck: out.U32(Check(window, id, state)); return;
    case Op::kPressKey: out.U32(PressKey(window, static_cast<WORD>(state), static_cast<UINT>(id))); return;
    case Op::kScroll: out.U32(Scroll(window, id, HIBYTE(LOWORD(state)), LOBYTE(LOWORD(state)), HIWORD(state))); return;
    case Op::kType: out.U32(Type(window, text)); return;
    case Op::kSettle: out.U32(Settle(window, timeout)); return;
    case Op::kToolTip: {
      auto tip = ReadToolTip(window, id);
      out.U32(tip.has_value());
      if (tip) out.Text(*tip);
      return;
    }
    case Op::kReadMenu: {
      auto entries = ReadMenu(window);
      out.U32(static_cast<std::uint32_t>(entries.size()));
      for (const auto& entry : entries)
        out.Text(entry.text).U32(entry.id).U32((entry.enabled ? 1u : 0u) | (entry.checked ? 2u : 0u) |
                                               (entry.isDefault ? 4u : 0u) | (entry.separator ? 8u : 0u));
      return;
    }
    case Op::kChooseMenuItem: out.U32(ChooseMenuItem(window, text)); return;
    case Op::kChooseMenuPath: {
      std::vector<std::u16string> path;
      for (std::size_t start = 0, end; (end = text.find(u'\0', start)) != std::u16string::npos; start = end + 1)
        path.push_back(text.substr(start, end - start));
      out.U32(ChooseMenuPath(window, path));
      return;
    }
    case Op::kSubMenuWindow: out.U64(reinterpret_cast<std::uint64_t>(SubMenuWindow(window))); return;
    case Op::kMoveMouse: out.U32(MoveMouse(window, Unpacked(static_cast<std::uint32_t>(id)))); return;
    case Op::kClickAt:
      out.U32(ClickAt(window, Unpacked(static_cast<std::uint32_t>(id)), static_cast<MouseButton>(state)));
      return;
    case Op::kDoubleClickAt: out.U32(DoubleClickAt(window, Unpacked(static_cast<std::uint32_t>(id)))); return;
    case Op::kDrag: out.U32(Drag(window, Unpacked(static_cast<std::uint32_t>(id)), Unpacked(state))); return;
    case Op::kHover: out.U32(Hover(window, Unpacked(static_cast<std::uint32_t>(id)))); return;
    case Op::kChooseItem: out.U32(ChooseItem(window, id, text)); return;
    case Op::kPicture: out.U32(SavePicture(window, std::filesystem::path(text::Utf16ToUtf8(text)))); return;
  }
  out.U32(0);
}

bool SettleInputThread(DWORD threadId, HWND window) {
  return automation::SettleThread(threadId, window, automation::kDefaultTimeout);
}

}  // namespace korla::user
