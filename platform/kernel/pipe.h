// Anonymous pipes, and the handle calls that pass them on: inheritance flags
// and DuplicateHandle.
//
// A pipe is a host stream socket pair with one direction shut down on each
// end, so that a write to a pipe nobody reads fails instead of raising a
// signal. Its ends travel to child processes as descriptors.
#pragma once

#include <memory>

#include "platform/kernel/handles.h"

#define HANDLE_FLAG_INHERIT 0x00000001
#define HANDLE_FLAG_PROTECT_FROM_CLOSE 0x00000002
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

namespace korla::kernel {

// A pipe end for a descriptor a parent passed on, when it is a pipe or a
// socket; else nullptr.
std::shared_ptr<KernelObject> AdoptPipeEnd(int fd);

}  // namespace korla::kernel

WINAPI_EXPORT BOOL WINAPI CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size);
WINAPI_EXPORT BOOL WINAPI PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, LPDWORD totalBytesAvail,
                                        LPDWORD bytesLeftThisMessage);
WINAPI_EXPORT BOOL WINAPI SetHandleInformation(HANDLE object, DWORD mask, DWORD flags);
WINAPI_EXPORT BOOL WINAPI GetHandleInformation(HANDLE object, LPDWORD flags);
WINAPI_EXPORT BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, PHANDLE target, DWORD desiredAccess,
                                          BOOL inheritHandle, DWORD options);
