// A program with one window, for the tests that reach windows of another
// process. It exits with code 7 when its window is closed.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/system_parameters.h"
#include "platform/user/mouse.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"

namespace {

UINT taskbarCreated = 0;
ULONG_PTR posts = 0;
bool released = false;

void Set(HWND window, LPCWSTR name, ULONG_PTR value) { SetPropW(window, name, reinterpret_cast<HANDLE>(value)); }

// Copies the window's title to the clipboard as a program would.
LRESULT CopyTitle(HWND window) {
  WCHAR title[256];
  int length = GetWindowTextW(window, title, 256);
  if (!OpenClipboard(window)) return 0;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length + 1) * sizeof(WCHAR));
  auto* text = static_cast<WCHAR*>(GlobalLock(block));
  std::copy(title, title + length + 1, text);
  GlobalUnlock(block);
  bool done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  return done;
}

// Takes the clipboard's text as the window's title.
LRESULT PasteTitle(HWND window) {
  if (!OpenClipboard(window)) return 0;
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  if (block) {
    SetWindowTextW(window, static_cast<LPCWSTR>(GlobalLock(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return block != nullptr;
}

// A child whose vertical bar follows its thumb wherever the mouse drops it.
LRESULT CALLBACK ScrollerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_VSCROLL || LOWORD(wParam) != SB_THUMBPOSITION) return DefWindowProcW(window, message, wParam, lParam);
  SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(window, SB_VERT, &info);  // the whole position: the message carries only 16 bits
  SetScrollPos(window, SB_VERT, info.nTrackPos, TRUE);
  return 0;
}

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarCreated) {
    Set(window, u"TaskbarSeen", 1);
    return 0;
  }
  switch (message) {
    case WM_USER:
      return static_cast<LRESULT>(wParam) + lParam;
    case WM_USER + 1:
      Set(window, u"Posts", ++posts);
      return 0;
    case WM_USER + 2:
      Set(window, u"Box", static_cast<ULONG_PTR>(MessageBoxW(window, u"Blocked", u"Peer Box", MB_OKCANCEL)));
      return 0;
    case WM_USER + 3:
      Sleep(static_cast<DWORD>(wParam));
      return 1;
    case WM_USER + 4:
      return CopyTitle(window);
    case WM_USER + 5:
      return PasteTitle(window);
    case WM_USER + 6:  // opens the clipboard and keeps it open
      return OpenClipboard(window);
    case WM_USER + 7: {  // makes scroller wParam, its positions lParam to lParam + 20
      HWND scroller = CreateWindowExW(0, u"KorlaPeerScroller", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                                      150 + 40 * static_cast<int>(wParam), 10, 30, 150, window,
                                      reinterpret_cast<HMENU>(wParam), nullptr, nullptr);
      return scroller && SetScrollRange(scroller, SB_VERT, static_cast<int>(lParam), static_cast<int>(lParam) + 20, TRUE);
    }
    case WM_USER + 8: {  // answers 8 once WM_USER + 9 is posted, handling messages meanwhile
      Set(window, u"Holding", 1);
      MSG held;
      while (!released && GetMessageW(&held, nullptr, 0, 0)) DispatchMessageW(&held);
      return 8;
    }
    case WM_USER + 9:
      released = true;
      return 0;
    case WM_USER + 10:  // the program ends while its sender waits
      std::_Exit(3);
    case WM_SETTINGCHANGE: {
      // What a program hears of a changed setting, and the work area it then reads.
      Set(window, u"SettingChange", wParam);
      Set(window, u"Section", lParam && std::u16string_view(reinterpret_cast<LPCWSTR>(lParam)) == u"WindowMetrics");
      RECT area{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
      Set(window, u"WorkAreaLeft", static_cast<ULONG_PTR>(area.left));
      return 0;
    }
    case WM_MOUSEMOVE: {
      Set(window, u"Move", static_cast<ULONG_PTR>(lParam));
      TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window, 0};
      TrackMouseEvent(&leave);
      return 0;
    }
    case WM_MOUSELEAVE:
      Set(window, u"Left", reinterpret_cast<ULONG_PTR>(GetPropW(window, u"Left")) + 1);
      return 0;
    case WM_LBUTTONUP:
      Set(window, u"Clicks", reinterpret_cast<ULONG_PTR>(GetPropW(window, u"Clicks")) + 1);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(7);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  taskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  info.lpfnWndProc = PeerProc;
  info.lpszClassName = u"KorlaPeer";
  info.hCursor = LoadCursorW(nullptr, IDC_HAND);
  RegisterClassExW(&info);
  WNDCLASSEXW scroller{};
  scroller.cbSize = sizeof scroller;
  scroller.lpfnWndProc = ScrollerProc;
  scroller.lpszClassName = u"KorlaPeerScroller";
  RegisterClassExW(&scroller);
  HWND window = CreateWindowExW(0, u"KorlaPeer", u"Peer Window", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  Set(window, u"Answer", 42);
  Set(window, u"Taskbar", taskbarCreated);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  Set(window, u"Origin", static_cast<ULONG_PTR>(MAKELONG(origin.x, origin.y)));
  ShowWindow(window, SW_SHOWNORMAL);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
