#include "platform/devices/shutdown.h"

#include <cstdio>

#include "platform/kernel/machine.h"

WINAPI_EXPORT BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reason) {
  char line[64];
  std::snprintf(line, sizeof line, "ExitWindowsEx flags=0x%08X reason=0x%08X", flags, reason);
  korla::machine::AppendDebugLog(line);
  return TRUE;
}
