// Ends the processes a test's programs left running in its machine, such as
// pop-ups a program started on its own: a process still starting has no
// window to close yet, so each is found by its program and ended.
#pragma once

#include <string_view>

#include "platform/kernel/text.h"
#include "platform/win32.h"

namespace korla::testing {

// Ends every process of the machine whose program has this file name, and
// waits until each has ended.
inline void EndProgramsNamed(std::u16string_view fileName) {
  DWORD ids[1024];
  DWORD bytes = 0;
  if (!EnumProcesses(ids, sizeof ids, &bytes)) return;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ids[i]);
    if (!process) continue;
    WCHAR name[MAX_PATH] = {};
    if (GetModuleBaseNameW(process, nullptr, name, MAX_PATH) && text::EqualsNoCase(name, fileName)) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
  }
}

}  // namespace korla::testing
