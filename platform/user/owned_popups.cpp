// ShowOwnedPopups: hides the visible pop-ups a window owns, and shows again
// only those it hid (a pop-up hidden otherwise stays hidden). The windows it
// hid carry a property until they are shown again.
#include <vector>

#include "platform/user/window.h"

namespace {

constexpr char16_t kHiddenByOwner[] = u"korla.HiddenByOwner";

BOOL CALLBACK CollectOwned(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<std::vector<HWND>*>(param);
  if (GetWindow(window, GW_OWNER) == found->front()) found->push_back(window);
  return TRUE;
}

}  // namespace

BOOL WINAPI ShowOwnedPopups(HWND owner, BOOL show) {
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::vector<HWND> windows{owner};
  EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&windows));
  for (std::size_t i = 1; i < windows.size(); ++i) {
    HWND popup = windows[i];
    if (!show && IsWindowVisible(popup)) {
      SetPropW(popup, kHiddenByOwner, reinterpret_cast<HANDLE>(1));
      ShowWindow(popup, SW_HIDE);
    } else if (show && RemovePropW(popup, kHiddenByOwner)) {
      ShowWindow(popup, SW_SHOWNA);
    }
  }
  return TRUE;
}
