// The running processes of the test's machine, by their programs' file names.
#pragma once

#include <functional>
#include <string_view>

#include "platform/win32.h"

namespace korla::testing {

// Calls `visit` with each running process of the machine, opened with
// `access` (and PROCESS_QUERY_INFORMATION | PROCESS_VM_READ to read its
// name), and its program's file name; the handle is closed afterwards.
void ForEachMachineProcess(DWORD access, const std::function<void(HANDLE, std::u16string_view)>& visit);

// Ends every process of the machine whose program has this file name, and
// waits until each has ended: a process a program started on its own, such
// as a pop-up still starting, has no window yet to be closed by.
void EndProgramsNamed(std::u16string_view fileName);

}  // namespace korla::testing
