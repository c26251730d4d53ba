// Debug output: each string becomes a line of the machine's debug log.
#pragma once

#include "platform/kernel/types.h"

WINAPI_EXPORT void WINAPI OutputDebugStringW(LPCWSTR text);
WINAPI_EXPORT void WINAPI OutputDebugStringA(LPCSTR text);
