// The shell's administrator test.
#pragma once

#include "platform/kernel/types.h"

// Whether the machine's user is an administrator running elevated.
WINAPI_EXPORT BOOL WINAPI IsUserAnAdmin();
