// Restarting and shutting down Windows: the request is recorded in the
// machine's debug log as "ExitWindowsEx flags=0x<flags> reason=0x<reason>"
// and never carried out.
#pragma once

#include "platform/kernel/types.h"

#define EWX_LOGOFF 0x00000000u
#define EWX_SHUTDOWN 0x00000001u
#define EWX_REBOOT 0x00000002u
#define EWX_FORCE 0x00000004u
#define EWX_POWEROFF 0x00000008u

WINAPI_EXPORT BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reason);
