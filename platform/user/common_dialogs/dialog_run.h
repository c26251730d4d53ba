// What the common dialogs share: a run of a dialog template of comdlg32.dll,
// the reason the last run of this thread returned FALSE (CommDlgExtendedError,
// 0 when the person cancelled), and the help button's message to the owner.
#pragma once

#include "platform/user/dialog.h"

namespace korla::common_dialogs {

void SetExtendedError(DWORD code);

// Runs the template modally for `owner`; TRUE when it ended with IDOK. A
// missing template or a failed run set the extended error.
BOOL RunDialog(WORD templateId, HWND owner, DLGPROC procedure, LPARAM state);

// The help button: the registered HELPMSGSTRING message to the owner, with the
// caller's structure.
void SendHelpToOwner(HWND dialog, const void* structure);

}  // namespace korla::common_dialogs
