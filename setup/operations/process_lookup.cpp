#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/system_operations.h"

namespace {

// The id of the first listed process whose program's base name equals the
// name without regard to case; 0 when none (the list holds 1024 ids).
DWORD FindProcess(LPCWSTR baseName) {
  DWORD ids[1024];
  DWORD bytes = 0;
  if (!EnumProcesses(ids, sizeof ids, &bytes)) return 0;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    if (ids[i] == 0) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
    if (!process) continue;
    HMODULE module = nullptr;
    DWORD needed = 0;
    WCHAR name[1024] = {};
    const bool named = EnumProcessModules(process, &module, sizeof module, &needed) && GetModuleBaseNameW(process, module, name, 1024) > 0;
    CloseHandle(process);
    if (named && korla::text::EqualsNoCase(korla::text::View(name), korla::text::View(baseName))) return ids[i];
  }
  return 0;
}

}  // namespace

DWORD IsProcessRunning(LPCWSTR baseName) { return FindProcess(baseName) != 0 ? 0 : 3; }

void TerminateProcessByName(LPCWSTR baseName) {
  const DWORD id = FindProcess(baseName);
  if (id == 0) return;
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_VM_READ, FALSE, id)) {
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
}
