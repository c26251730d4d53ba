// Overlapped I/O: ReadFile and WriteFile with an OVERLAPPED on objects whose
// transfers may finish after the call that starts them, their results and
// their cancellation.
//
// While a transfer is pending its OVERLAPPED holds STATUS_PENDING in Internal;
// when it ends, Internal holds its status, InternalHigh the bytes moved, and
// its event (when it has one) is set.
#pragma once

#include "platform/kernel/handles.h"

#define STATUS_PENDING 0x103u
#define HasOverlappedIoCompleted(overlapped) ((overlapped)->Internal != STATUS_PENDING)

namespace korla::kernel {

// An object that can leave a read or write pending. ReadFile and WriteFile
// hand it their calls that come with an OVERLAPPED.
class KORLA_EXPORT OverlappedIo {
 public:
  virtual ~OverlappedIo() = default;
  // As ReadFile/WriteFile: true when done at once (the OVERLAPPED completed
  // too), false with ERROR_IO_PENDING when it ends later, false with another
  // error when it failed.
  virtual bool ReadOverlapped(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  virtual bool WriteOverlapped(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  // Asks the pending transfers of `overlapped` (all of them for nullptr) to
  // end; false with ERROR_NOT_FOUND when none is pending.
  virtual bool Cancel(const OVERLAPPED* overlapped) = 0;
  // Waits until no transfer of `overlapped` is pending.
  virtual void Wait(const OVERLAPPED* overlapped) = 0;
};

// Marks a transfer pending and resets its event.
KORLA_EXPORT void StartOverlapped(OVERLAPPED* overlapped);
// Ends a transfer with a Win32 error (ERROR_SUCCESS when it went through) and
// sets its event.
KORLA_EXPORT void CompleteOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD transferred);

}  // namespace korla::kernel

WINAPI_EXPORT BOOL WINAPI GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait);
WINAPI_EXPORT BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped);
