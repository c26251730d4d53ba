/*
 * Runs a comdlg32.dll dialog template modally and keeps, per thread, the code that
 * CommDlgExtendedError returns. SendHelpToOwner passes a help press on to the owner window.
 * GetOpenFileNameW clears the code before a run, so FALSE with 0 reads as a cancel.
 */
#include "platform/user/common_dialogs/dialog_run.h"

#include "platform/kernel/module.h"
#include "platform/resources/resources.h"
#include "platform/user/common_dialogs/common_dialogs.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace korla::common_dialogs {
namespace {

thread_local DWORD lastError = 0;

}  // namespace

void SetExtendedError(DWORD code) { lastError = code; }

BOOL RunDialog(WORD templateId, HWND owner, DLGPROC procedure, LPARAM state) {
  HMODULE library = GetModuleHandleW(u"comdlg32.dll");
  if (!library || korla::resources::DialogTemplate(library, MAKEINTRESOURCEW(templateId)).empty()) {
    SetExtendedError(CDERR_FINDRESFAILURE);
    return FALSE;
  }
  INT_PTR result = DialogBoxParamW(library, MAKEINTRESOURCEW(templateId), owner, procedure, state);
  // A result of -1 means the dialog could not be created. A cancel returns IDCANCEL and leaves the
  // code untouched.
  if (result == -1) SetExtendedError(CDERR_DIALOGFAILURE);
  return result == IDOK;
}

void SendHelpToOwner(HWND dialog, const void* structure) {
  if (HWND owner = GetWindow(dialog, GW_OWNER))
    SendMessageW(owner, RegisterWindowMessageW(HELPMSGSTRINGW), reinterpret_cast<WPARAM>(dialog),
                 reinterpret_cast<LPARAM>(structure));
}

}  // namespace korla::common_dialogs

DWORD WINAPI CommDlgExtendedError() { return korla::common_dialogs::lastError; }
