#include "platform/user/system_parameters.h"

#include <mutex>
#include <unordered_map>

#include "platform/user/desktop_settings.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// Machine milliseconds a window may take to hear of a changed setting.
constexpr UINT kSettingChangeTimeout = 5000;

void AnnounceChange(UINT action, LPCWSTR section) {
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, action, reinterpret_cast<LPARAM>(section), SMTO_NORMAL,
                      kSettingChangeTimeout, nullptr);
}

bool InsideScreen(const RECT& r) {
  RECT screen = korla::user::desktop::Screen();
  return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom &&
         r.left < r.right && r.top < r.bottom;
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
  namespace desktop = korla::user::desktop;
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pvParam) break;
      *static_cast<RECT*>(pvParam) = desktop::WorkArea();
      return TRUE;
    case SPI_SETWORKAREA: {
      // Windows keeps the work area for the session only: SPIF_UPDATEINIFILE changes nothing.
      auto* area = static_cast<const RECT*>(pvParam);
      if (!area || !InsideScreen(*area)) break;
      desktop::SetWorkArea(*area);
      if (winIni & SPIF_SENDCHANGE) AnnounceChange(action, nullptr);
      return TRUE;
    }
    case SPI_GETANIMATION:
    case SPI_SETANIMATION: {
      auto* info = static_cast<ANIMATIONINFO*>(pvParam);
      if (!info || uiParam != sizeof(ANIMATIONINFO) || info->cbSize != sizeof(ANIMATIONINFO)) break;
      if (action == SPI_GETANIMATION) {
        info->iMinAnimate = desktop::MinimizeAnimation() ? 1 : 0;
        return TRUE;
      }
      if (!desktop::SetMinimizeAnimation(info->iMinAnimate != 0)) return FALSE;
      if (winIni & SPIF_SENDCHANGE) AnnounceChange(action, u"WindowMetrics");
      return TRUE;
    }
    case SPI_GETSCREENREADER:
    case SPI_GETFLATMENU:
      if (!pvParam) break;
      *static_cast<BOOL*>(pvParam) = FALSE;
      return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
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
