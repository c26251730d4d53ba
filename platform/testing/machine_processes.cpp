#include "platform/testing/machine_processes.h"

#include "platform/kernel/text.h"

namespace korla::testing {

void ForEachMachineProcess(DWORD access, const std::function<void(HANDLE, std::u16string_view)>& visit) {
  DWORD ids[1024];
  DWORD bytes = 0;
  if (!EnumProcesses(ids, sizeof ids, &bytes)) return;
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    HANDLE process = OpenProcess(access | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
    if (!process) continue;
    WCHAR name[MAX_PATH] = {};
    if (GetModuleBaseNameW(process, nullptr, name, MAX_PATH)) visit(process, name);
    CloseHandle(process);
  }
}

void EndProgramsNamed(std::u16string_view fileName) {
  ForEachMachineProcess(PROCESS_TERMINATE | SYNCHRONIZE, [&](HANDLE process, std::u16string_view name) {
    if (!text::EqualsNoCase(name, fileName)) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  });
}

}  // namespace korla::testing
