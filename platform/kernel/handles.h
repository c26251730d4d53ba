// Kernel objects and the process's handle table.
//
// Files, pipes, events, mutexes, processes and threads are kernel objects
// behind HANDLE values. Handle values are multiples of 4, as on Windows, and
// are not reused within a process. An object travels to a child process as a
// file descriptor, entered in the child's table under the same value.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"

struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    } s;
    PVOID Pointer;
  } u;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
static_assert(sizeof(OVERLAPPED) == 32);

namespace korla::kernel {

class KORLA_EXPORT KernelObject {
 public:
  virtual ~KernelObject() = default;
  // ReadFile/WriteFile/FlushFileBuffers on this object; the default refuses.
  virtual bool Read(void* buffer, DWORD size, DWORD* done);
  virtual bool Write(const void* buffer, DWORD size, DWORD* done);
  virtual bool Flush();
  // The descriptor that carries this object into a child process, or -1 when
  // the object cannot be inherited.
  virtual int InheritableFd() const { return -1; }
};

// Enters an object and returns its new handle.
KORLA_EXPORT HANDLE InsertHandle(std::shared_ptr<KernelObject> object, bool inheritable = false);
// Enters an object under a given value (an inherited handle); false if taken.
KORLA_EXPORT bool InsertHandleAt(HANDLE handle, std::shared_ptr<KernelObject> object, bool inheritable);
// The object behind a handle, or nullptr (last error ERROR_INVALID_HANDLE).
KORLA_EXPORT std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
KORLA_EXPORT bool IsInheritable(HANDLE handle);
KORLA_EXPORT void SetInheritable(HANDLE handle, bool inheritable);
// The inheritable handles and their objects, for a child process.
KORLA_EXPORT std::vector<std::pair<HANDLE, std::shared_ptr<KernelObject>>> InheritableHandles();

// The object behind a handle as type T, or nullptr with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> Lookup(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace korla::kernel

WINAPI_EXPORT BOOL WINAPI CloseHandle(HANDLE handle);
WINAPI_EXPORT BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
WINAPI_EXPORT BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
WINAPI_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE file);
