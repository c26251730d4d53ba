// The answers of this process to requests about its windows from others.
#include "platform/kernel/process.h"
#include "platform/user/automation_serving.h"
#include "platform/user/channel.h"
#include "platform/user/message.h"
#include "platform/user/mouse_input.h"
#include "platform/user/queue.h"
#include "platform/user/remote_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

HWND Handle(WireReader& in) { return reinterpret_cast<HWND>(in.U64()); }

// Requests act only on windows of this process: one about another process's
// window is not passed on.
bool IsOurs(HWND window) {
  std::lock_guard guard(TableLock());
  return FindWindowLocked(window) != nullptr;
}

void WriteInfo(WireWriter& out, HWND handle) {
  WCHAR name[256];
  int length = GetClassNameW(handle, name, 256);
  std::u16string text;
  DWORD threadId = 0;
  LONG_PTR id = 0;
  {
    std::lock_guard guard(TableLock());
    if (auto window = FindWindowLocked(handle)) {
      text = window->text;
      threadId = window->threadId;
      id = window->id;
    }
  }
  out.U64(reinterpret_cast<std::uint64_t>(handle)).U32(threadId).Text(std::u16string_view(name, static_cast<std::size_t>(length)));
  out.Text(text).U32(static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE))).U32(static_cast<DWORD>(GetWindowLongW(handle, GWL_EXSTYLE)));
  out.U64(static_cast<std::uint64_t>(id)).U32(IsWindowVisible(handle)).U32(IsWindowEnabled(handle));
  RECT rect{};
  GetWindowRect(handle, &rect);
  for (LONG edge : {rect.left, rect.top, rect.right, rect.bottom}) out.U32(static_cast<std::uint32_t>(edge));
}

void TopLevel(WireWriter& out) {
  std::vector<HWND> handles;
  {
    std::lock_guard guard(TableLock());
    for (HWND handle : TopLevelWindowsLocked())
      if (auto window = FindWindowLocked(handle); window && !window->messageOnly) handles.push_back(handle);
  }
  out.U32(static_cast<std::uint32_t>(handles.size()));
  for (HWND handle : handles) WriteInfo(out, handle);
}

void Send(WireReader& in, WireWriter& out) {
  HWND window = Handle(in);
  UINT message = in.U32();
  WPARAM wParam = in.U64();
  auto lParam = static_cast<LPARAM>(in.U64());
  DWORD timeout = in.U32();
  std::u16string text = in.Text();
  bool carried = CrossingOf(message, lParam) != Crossing::kRefused && (message != WM_GETTEXT || wParam <= kMaxRemoteText);
  DWORD refusal = !IsOurs(window) ? ERROR_INVALID_WINDOW_HANDLE : !carried ? ERROR_INVALID_PARAMETER : 0;
  if (refusal) {
    out.U32(0).U32(refusal).U64(0).Text(u"");
    return;
  }
  // The texts the parameters point into live with the sent message: a
  // receiver still working on it after the time-out keeps them.
  struct Carried {
    std::u16string text, buffer;
  };
  auto texts = std::make_shared<Carried>(Carried{std::move(text), {}});
  if (message == WM_SETTEXT || (message == WM_SETTINGCHANGE && lParam)) lParam = reinterpret_cast<LPARAM>(texts->text.c_str());
  if (message == WM_GETTEXT) {
    texts->buffer.assign(wParam, u'\0');
    lParam = reinterpret_cast<LPARAM>(texts->buffer.data());
  }
  LRESULT result = 0;
  SetLastError(0);
  bool ok = SendAndWait(window, message, wParam, lParam, timeout, &result, texts);
  out.U32(ok).U32(ok ? 0 : GetLastError()).U64(static_cast<std::uint64_t>(result));
  const std::u16string& buffer = texts->buffer;
  out.Text(message == WM_GETTEXT && ok
               ? std::u16string_view(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(result), buffer.size()))
               : std::u16string_view());
}

// Answers whether the message is posted, and posts it once the answer is on
// its way.
std::function<void()> Post(WireReader& in, WireWriter& out) {
  HWND window = Handle(in);
  UINT message = in.U32();
  WPARAM wParam = in.U64();
  auto lParam = static_cast<LPARAM>(in.U64());
  DWORD error = CrossingOf(message, lParam) != Crossing::kValues      ? ERROR_MESSAGE_SYNC_ONLY
                : window != HWND_BROADCAST && !IsOurs(window)         ? ERROR_INVALID_WINDOW_HANDLE
                                                                      : 0;
  out.U32(!error).U32(error);
  if (error) return nullptr;
  if (window == HWND_BROADCAST) return [=] { PostLocalBroadcast(message, wParam, lParam); };
  return [=] {
    // As if posted when asked: a window destroyed since then takes it no more.
    std::lock_guard guard(TableLock());
    if (auto target = FindWindowLocked(window))
      PostLocked(*QueueOfLocked(target->threadId, true), MSG{window, message, wParam, lParam, MessageTime(), {}, 0});
  };
}

}  // namespace

bool AnsweredAtOnce(Request kind) {
  return kind == Request::kTopLevelWindows || kind == Request::kWindowInfo || kind == Request::kGetProp || kind == Request::kPost;
}

std::function<void()> ServeRequest(Request kind, WireReader& in, WireWriter& out) {
  HWND window = nullptr;
  switch (kind) {
    case Request::kTopLevelWindows:
      TopLevel(out);
      break;
    case Request::kWindowInfo: {
      window = Handle(in);
      bool exists = IsOurs(window);
      out.U32(exists);
      if (exists) WriteInfo(out, window);
      break;
    }
    case Request::kSend:
      Send(in, out);
      break;
    case Request::kPost:
      return Post(in, out);
    case Request::kShowWindow: {
      window = Handle(in);
      int command = static_cast<int>(in.U32());
      out.U32(IsOurs(window) ? static_cast<std::uint32_t>(ShowWindow(window, command)) : 0);
      break;
    }
    case Request::kSetWindowPos: {
      window = Handle(in);
      HWND after = Handle(in);
      int values[4];
      for (int& v : values) v = static_cast<int>(in.U32());
      UINT flags = in.U32();
      out.U32(IsOurs(window) ? static_cast<std::uint32_t>(SetWindowPos(window, after, values[0], values[1], values[2], values[3], flags))
                             : 0);
      break;
    }
    case Request::kSetForeground:
      window = Handle(in);
      out.U32(IsOurs(window) ? static_cast<std::uint32_t>(SetForegroundWindow(window)) : 0);
      break;
    case Request::kGetProp: {
      window = Handle(in);
      bool atom = in.U32();
      std::uint32_t number = in.U32();
      std::u16string name = in.Text();
      HANDLE data = IsOurs(window) ? GetPropW(window, atom ? MAKEINTATOM(number) : name.c_str()) : nullptr;
      out.U64(reinterpret_cast<std::uint64_t>(data));
      break;
    }
    case Request::kAutomation:
      ServeAutomation(in, out);
      break;
    case Request::kPointer:
      ServePointer(in, out);
      break;
  }
  return nullptr;
}

}  // namespace korla::user
