// InitCommonControls and InitCommonControlsEx. Every control class of the
// layer is registered when the library loads, so there is nothing to
// register here; InitCommonControlsEx still refuses a structure of the wrong
// size, as Windows does, and keeps the classes each call asked for.
#include "platform/user/common_controls.h"
#include "platform/user/common_controls_asked.h"

#include <mutex>

namespace {

std::mutex askedLock;
std::vector<DWORD> asked;

}  // namespace

void WINAPI InitCommonControls() {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  std::lock_guard hold(askedLock);
  asked.push_back(init->dwICC);
  return TRUE;
}

namespace korla::user {

std::vector<DWORD> CommonControlClassesAsked() {
  std::lock_guard hold(askedLock);
  return asked;
}

}  // namespace korla::user
