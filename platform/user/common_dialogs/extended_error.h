// The reason the last common dialog of this thread returned FALSE, as
// CommDlgExtendedError gives it (0 when the person cancelled).
#pragma once

#include "platform/kernel/types.h"

namespace korla::common_dialogs {

void SetExtendedError(DWORD code);

}  // namespace korla::common_dialogs
