// Heaps and global/local memory, with a switch that makes allocations fail.
#pragma once

#include "platform/kernel/failure_switch.h"
#include "platform/kernel/types.h"

#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

WINAPI_EXPORT HANDLE WINAPI GetProcessHeap();
WINAPI_EXPORT HANDLE WINAPI HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
WINAPI_EXPORT BOOL WINAPI HeapDestroy(HANDLE heap);
WINAPI_EXPORT LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
WINAPI_EXPORT LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);
WINAPI_EXPORT BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
WINAPI_EXPORT SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, LPCVOID memory);

WINAPI_EXPORT HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
WINAPI_EXPORT HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
WINAPI_EXPORT LPVOID WINAPI GlobalLock(HGLOBAL memory);
WINAPI_EXPORT BOOL WINAPI GlobalUnlock(HGLOBAL memory);
WINAPI_EXPORT SIZE_T WINAPI GlobalSize(HGLOBAL memory);
WINAPI_EXPORT HGLOBAL WINAPI GlobalFree(HGLOBAL memory);
WINAPI_EXPORT HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
WINAPI_EXPORT HLOCAL WINAPI LocalFree(HLOCAL memory);
// The task allocator of COM, which shell ID lists come from.
WINAPI_EXPORT LPVOID WINAPI CoTaskMemAlloc(SIZE_T bytes);
WINAPI_EXPORT void WINAPI CoTaskMemFree(LPVOID memory);

namespace korla::kernel {

// Test switch (see failure_switch.h): after `succeeding` more allocations
// succeed, the next `failing` ones fail; FailAllocationsAfter(-1) turns it
// off. Read at start from KORLA_FAIL_ALLOCATIONS. Counts HeapAlloc,
// HeapReAlloc, GlobalAlloc, GlobalReAlloc and LocalAlloc.
KORLA_EXPORT void FailAllocationsAfter(long succeeding, long failing = kFailForever);

}  // namespace korla::kernel
