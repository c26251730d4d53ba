// InitCommonControls and InitCommonControlsEx. Every control class of the
// layer is registered when the library loads, so there is nothing to
// register here; InitCommonControlsEx still refuses a structure of the wrong
// size, as Windows does.
#include "platform/user/common_controls.h"

void WINAPI InitCommonControls() {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX);
}
