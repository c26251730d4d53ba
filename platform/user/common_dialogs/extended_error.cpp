/*
 * Keeps, per thread, the last code given to SetExtendedError, which CommDlgExtendedError returns
 * until the next call.
 */
#include "platform/user/common_dialogs/extended_error.h"

#include "platform/user/common_dialogs/common_dialogs.h"

namespace korla::common_dialogs {
namespace {

thread_local DWORD lastError = 0;

}  // namespace

void SetExtendedError(DWORD code) { lastError = code; }

}  // namespace korla::common_dialogs

DWORD WINAPI CommDlgExtendedError() { return korla::common_dialogs::lastError; }
