#include <unistd.h>

#include "platform/kernel/clock.h"
#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/channel.h"
#include "platform/user/remote.h"
#include "platform/user/remote_messages.h"
#include "platform/user/window_table.h"

namespace korla::user::remote {
namespace {

// Queries about windows answer without the window's thread; this bounds a
// process that has stopped serving.
constexpr DWORD kQueryTimeout = 10000;

// The query bound, never shorter on the host's clock than on the machine's.
DWORD QueryBound() { return clock::AtLeastHostMs(kQueryTimeout); }

std::optional<std::vector<char>> Call(DWORD pid, Request kind, const WireWriter& body, DWORD bound = QueryBound()) {
  auto reply = CallProcess(pid, kind, body, bound);
  if (!reply) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return reply;
}

std::uint64_t Value(HWND window) { return reinterpret_cast<std::uint64_t>(window); }

WindowInfo ReadInfo(WireReader& in, DWORD pid) {
  WindowInfo info;
  info.handle = reinterpret_cast<HWND>(in.U64());
  info.processId = pid;
  info.threadId = in.U32();
  info.className = in.Text();
  info.text = in.Text();
  info.style = in.U32();
  info.exStyle = in.U32();
  info.id = static_cast<LONG_PTR>(in.U64());
  info.visible = in.U32();
  info.enabled = in.U32();
  for (LONG* edge : {&info.rect.left, &info.rect.top, &info.rect.right, &info.rect.bottom}) *edge = static_cast<LONG>(in.U32());
  return info;
}

// Sends the text of WM_SETTEXT (and the section WM_SETTINGCHANGE names) along;
// WM_GETTEXT's comes back in the answer.
bool CarriesText(UINT message) { return message == WM_SETTEXT || message == WM_SETTINGCHANGE; }
bool ReturnsText(UINT message) { return message == WM_GETTEXT; }

bool Refuse(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

DWORD OwnerOf(HWND window) {
  {
    std::lock_guard guard(TableLock());
    if (FindWindowLocked(window)) return 0;
  }
  DWORD pid = ProcessOfHandle(window);
  return pid == static_cast<DWORD>(::getpid()) ? 0 : pid;
}

std::optional<WindowInfo> Info(HWND window) {
  DWORD pid = OwnerOf(window);
  if (!pid) return std::nullopt;
  auto reply = Call(pid, Request::kWindowInfo, WireWriter().U64(Value(window)));
  if (!reply) return std::nullopt;
  WireReader in(reply->data(), reply->size());
  if (!in.U32()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
  }
  return ReadInfo(in, pid);
}

std::vector<WindowInfo> TopLevelWindows() {
  std::vector<WindowInfo> windows;
  for (DWORD pid : ProcessesWithChannels()) {
    auto reply = CallProcess(pid, Request::kTopLevelWindows, WireWriter(), QueryBound());
    if (!reply) continue;
    WireReader in(reply->data(), reply->size());
    for (std::uint32_t count = in.Count(); count > 0 && in.ok(); --count) windows.push_back(ReadInfo(in, pid));
  }
  return windows;
}

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout, LRESULT* result) {
  DWORD pid = OwnerOf(window);
  if (!pid) return Refuse(ERROR_INVALID_WINDOW_HANDLE);
  if (CrossingOf(message, lParam) == Crossing::kRefused) return Refuse(ERROR_INVALID_PARAMETER);
  WireWriter body;
  // A text comes back in one datagram, up to the longest the channel carries.
  WPARAM sentWParam = ReturnsText(message) ? std::min<WPARAM>(wParam, kMaxRemoteText) : wParam;
  body.U64(Value(window)).U32(message).U64(sentWParam).U64(static_cast<std::uint64_t>(lParam)).U32(timeout);
  body.Text(CarriesText(message) && lParam ? text::View(reinterpret_cast<LPCWSTR>(lParam)) : u"");
  auto reply = Call(pid, Request::kSend, body, timeout == INFINITE ? INFINITE : timeout + QueryBound());
  if (!reply) return false;
  WireReader in(reply->data(), reply->size());
  bool ok = in.U32();
  DWORD error = in.U32();
  *result = static_cast<LRESULT>(in.U64());
  std::u16string text = in.Text();
  if (!ok) {
    SetLastError(error);
    return false;
  }
  if (ReturnsText(message) && lParam && wParam > 0) {
    auto count = std::min<std::size_t>(text.size(), wParam - 1);
    std::copy_n(text.begin(), count, reinterpret_cast<LPWSTR>(lParam));
    reinterpret_cast<LPWSTR>(lParam)[count] = 0;
  }
  return true;
}

bool Post(DWORD pid, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CrossingOf(message, lParam) != Crossing::kValues) return Refuse(ERROR_MESSAGE_SYNC_ONLY);
  WireWriter body;
  body.U64(Value(window)).U32(message).U64(wParam).U64(static_cast<std::uint64_t>(lParam));
  auto reply = Call(pid, Request::kPost, body);
  if (!reply) return false;
  WireReader in(reply->data(), reply->size());
  bool ok = in.U32();
  DWORD error = in.U32();
  if (!ok) SetLastError(error);
  return ok;
}

BOOL Show(HWND window, int command) {
  auto reply = Call(OwnerOf(window), Request::kShowWindow, WireWriter().U64(Value(window)).U32(static_cast<std::uint32_t>(command)));
  if (!reply) return FALSE;
  WireReader in(reply->data(), reply->size());
  return static_cast<BOOL>(in.U32());
}

BOOL SetPosition(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WireWriter body;
  body.U64(Value(window)).U64(Value(insertAfter));
  for (int v : {x, y, width, height}) body.U32(static_cast<std::uint32_t>(v));
  body.U32(flags);
  auto reply = Call(OwnerOf(window), Request::kSetWindowPos, body);
  if (!reply) return FALSE;
  WireReader in(reply->data(), reply->size());
  return static_cast<BOOL>(in.U32());
}

BOOL SetForeground(HWND window) {
  auto reply = Call(OwnerOf(window), Request::kSetForeground, WireWriter().U64(Value(window)));
  if (!reply) return FALSE;
  WireReader in(reply->data(), reply->size());
  return static_cast<BOOL>(in.U32());
}

HANDLE GetProperty(HWND window, LPCWSTR name) {
  WireWriter body;
  body.U64(Value(window));
  if (IS_INTRESOURCE(name))
    body.U32(1).U32(static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(name))).Text(u"");
  else
    body.U32(0).U32(0).Text(text::View(name));
  auto reply = Call(OwnerOf(window), Request::kGetProp, body);
  if (!reply) return nullptr;
  WireReader in(reply->data(), reply->size());
  return reinterpret_cast<HANDLE>(in.U64());
}

}  // namespace korla::user::remote
