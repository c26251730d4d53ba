// Events, mutexes (named ones shared by the processes of the machine) and
// critical sections.
#pragma once

#include "platform/kernel/wait.h"

#define SYNCHRONIZE 0x00100000L
#define MUTEX_ALL_ACCESS 0x001F0001L
#define MUTEX_MODIFY_STATE 0x0001
#define EVENT_ALL_ACCESS 0x001F0003L
#define EVENT_MODIFY_STATE 0x0002

struct CRITICAL_SECTION {
  PVOID DebugInfo;  // the lock behind the section
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
static_assert(sizeof(CRITICAL_SECTION) == 40);

// Events: named events are not provided (nothing of the system shares one).
WINAPI_EXPORT HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
WINAPI_EXPORT BOOL WINAPI SetEvent(HANDLE event);
WINAPI_EXPORT BOOL WINAPI ResetEvent(HANDLE event);

// Mutexes. A named mutex lives in the machine's runtime folder; a process
// that dies owning it leaves it abandoned (the next wait gets WAIT_ABANDONED).
WINAPI_EXPORT HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
WINAPI_EXPORT HANDLE WINAPI OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
WINAPI_EXPORT BOOL WINAPI ReleaseMutex(HANDLE mutex);

WINAPI_EXPORT void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
WINAPI_EXPORT void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);
