// The spooler's impersonation calls for the code it loads (driver UI DLLs).
// The spooler runs inside the calling process as the calling user, so there
// is no other identity to switch to: reverting hands out the process's own
// token, and impersonating with it only consumes it, as Windows does.
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/security.h"
#include "platform/spooler/winspool.h"

WINAPI_EXPORT HANDLE WINAPI RevertToPrinterSelf() {
  HANDLE token = nullptr;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ? token : nullptr;
}

WINAPI_EXPORT BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) { return CloseHandle(hToken); }
