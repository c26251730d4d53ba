#include "platform/devices/device_change.h"

#include "platform/devices/device_tree.h"
#include "platform/kernel/module.h"
#include "platform/user/user_types.h"

namespace korla::devices {

// Posts WM_DEVICECHANGE (DBT_DEVNODES_CHANGED) to the top-level windows of
// every program of the machine. The window system is reached as a program
// reaches it, through "user32.dll", so the device tree does not depend on it;
// where it is absent the programs learn of changes by enumerating again.
void NotifyDeviceChange() {
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  if (!user32) return;
  using PostMessageFunction = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
  auto post = reinterpret_cast<PostMessageFunction>(reinterpret_cast<void*>(GetProcAddress(user32, "PostMessageW")));
  if (post) post(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  FreeLibrary(user32);
}

}  // namespace korla::devices
