// Threads: CreateThread, thread ids and exit codes.
//
// Thread ids are the host's thread ids, unique across the machine as on
// Windows; the main thread's id is the process id.
#pragma once

#include <memory>

#include "platform/kernel/failure_switch.h"
#include "platform/kernel/handles.h"

#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);

namespace korla::threads {

// Whether a thread with this id runs in this process (for PostThreadMessageW).
KORLA_EXPORT bool ThreadExists(DWORD threadId);
// Calls hook with the thread's id when a thread made by CreateThread ends
// (a message queue is dropped there).
KORLA_EXPORT void AddThreadExitHook(void (*hook)(DWORD threadId));
// The object behind the pseudo handle GetCurrentThread().
KORLA_EXPORT std::shared_ptr<kernel::KernelObject> CurrentThreadObject();
// Test switch (see failure_switch.h): after `succeeding` more CreateThread
// calls (AfxBeginThread's among them) succeed, the next `failing` ones fail with ERROR_NOT_ENOUGH_MEMORY;
// FailThreadCreationAfter(-1) turns it off. Read at start from
// KORLA_FAIL_THREADS, so child processes fail too.
KORLA_EXPORT void FailThreadCreationAfter(long succeeding, long failing = kernel::kFailForever);

}  // namespace korla::threads

WINAPI_EXPORT HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                         LPVOID parameter, DWORD flags, LPDWORD threadId);
WINAPI_EXPORT DWORD WINAPI GetCurrentThreadId();
WINAPI_EXPORT HANDLE WINAPI GetCurrentThread();
WINAPI_EXPORT DWORD WINAPI GetThreadId(HANDLE thread);
WINAPI_EXPORT BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
WINAPI_EXPORT DWORD WINAPI ResumeThread(HANDLE thread);
WINAPI_EXPORT __attribute__((noreturn)) void WINAPI ExitThread(DWORD exitCode);
