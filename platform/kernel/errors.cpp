#include "platform/kernel/errors.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

WINAPI_EXPORT DWORD WINAPI GetLastError() { return t_lastError; }
WINAPI_EXPORT void WINAPI SetLastError(DWORD error) { t_lastError = error; }
