// DialogBoxParamW and EndDialog: the modal loop. The owner is disabled while
// the dialog runs; messages sent from other threads and processes (the
// automation's among them) are handled while the loop waits.
#include "platform/resources/resources.h"
#include "platform/user/dialog_create.h"
#include "platform/user/dialog_state.h"
#include "platform/user/message.h"
#include "platform/user/modal_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::user {
namespace {

INT_PTR RunModal(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner, DLGPROC procedure, LPARAM param) {
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  // The owner is disabled before the dialog is made, as on Windows, so the
  // dialog procedure sees it disabled from WM_INITDIALOG on.
  bool disableOwner = owner && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  HWND dialog = CreateDialogFromTemplate(instance, bytes, owner, procedure, param, DialogKind::kModal);
  if (!dialog) {
    if (disableOwner) EnableWindow(owner, TRUE);
    return -1;
  }
  auto state = DialogStateOf(dialog);
  if (disableOwner && !state->ended) state->disabledOwner = owner;
  else if (disableOwner) EnableWindow(owner, TRUE);
  if (!state->ended) ShowWindow(dialog, SW_SHOWNORMAL);
  MSG message;
  while (!state->ended && IsWindow(dialog) && NextModalMessage(message)) {
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (state->disabledOwner) EnableWindow(std::exchange(state->disabledOwner, nullptr), TRUE);
  INT_PTR result = state->ended ? state->result : -1;
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                       LPARAM param) {
  if (!dialogTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunModal(instance, IndirectTemplate(dialogTemplate), owner, procedure, param);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  auto bytes = korla::resources::DialogTemplate(instance, templateName);
  if (bytes.empty()) return -1;
  return RunModal(instance, bytes, owner, procedure, param);
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  if (!korla::user::WindowOrError(dialog)) return FALSE;
  auto state = DialogStateOf(dialog);
  if (!state) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return FALSE;
  }
  state->ended = true;
  state->result = result;
  // The owner comes back before the dialog goes, so it can take the activation.
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (state->disabledOwner) EnableWindow(std::exchange(state->disabledOwner, nullptr), TRUE);
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (owner && GetActiveWindow() == dialog) SetActiveWindow(owner);
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}
