#include "platform/user/system_parameters.h"

#include <mutex>
#include <unordered_map>

#include "platform/user/metrics.h"
#include "platform/user/window.h"

namespace {

// The work area: the screen without a taskbar of one caption's height at the bottom.
RECT WorkArea() {
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION) - 11};
}

struct Caret {
  HWND window = nullptr;
  SIZE size{};
  POINT position{};
  int hidden = 1;  // a new caret is hidden until shown
};

std::mutex caretLock;
std::unordered_map<DWORD, Caret> carets;  // one per thread

}  // namespace

BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pvParam) break;
      *static_cast<RECT*>(pvParam) = WorkArea();
      return TRUE;
    case SPI_GETSCREENREADER:
    case SPI_GETFLATMENU:
      if (!pvParam) break;
      *static_cast<BOOL*>(pvParam) = FALSE;
      return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL WINAPI ChangeWindowMessageFilter(UINT message, DWORD flag) {
  if (flag != MSGFLT_ADD && flag != MSGFLT_REMOVE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI CreateCaret(HWND window, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard guard(caretLock);
  carets[GetCurrentThreadId()] = Caret{window, SIZE{width, height}, POINT{}, 1};
  return TRUE;
}

BOOL WINAPI DestroyCaret() {
  std::lock_guard guard(caretLock);
  return carets.erase(GetCurrentThreadId()) != 0;
}

// Showing and hiding nest: a caret hidden twice is shown after two ShowCaret.
BOOL WINAPI ShowCaret(HWND window) {
  std::lock_guard guard(caretLock);
  auto it = carets.find(GetCurrentThreadId());
  if (it == carets.end() || (window && it->second.window != window) || it->second.hidden == 0) return FALSE;
  --it->second.hidden;
  return TRUE;
}

BOOL WINAPI HideCaret(HWND window) {
  std::lock_guard guard(caretLock);
  auto it = carets.find(GetCurrentThreadId());
  if (it == carets.end() || (window && it->second.window != window)) return FALSE;
  ++it->second.hidden;
  return TRUE;
}

BOOL WINAPI SetCaretPos(int x, int y) {
  std::lock_guard guard(caretLock);
  auto it = carets.find(GetCurrentThreadId());
  if (it == carets.end()) return FALSE;
  it->second.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT point) {
  std::lock_guard guard(caretLock);
  auto it = carets.find(GetCurrentThreadId());
  if (it == carets.end() || !point) return FALSE;
  *point = it->second.position;
  return TRUE;
}
