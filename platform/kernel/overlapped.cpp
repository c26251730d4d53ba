#include "platform/kernel/overlapped.h"

#include <atomic>
#include <utility>

#include "platform/kernel/sync.h"
#include "platform/kernel/wait.h"

namespace korla::kernel {
namespace {

// The NT status an OVERLAPPED carries for each error the layer reports
// through one; other errors travel with the customer bit set.
constexpr std::pair<ULONG_PTR, DWORD> kStatuses[] = {
    {0xC0000120u, ERROR_OPERATION_ABORTED},     // STATUS_CANCELLED
    {0xC000009Du, ERROR_DEVICE_NOT_CONNECTED},  // STATUS_DEVICE_NOT_CONNECTED
    {0xC00000B5u, ERROR_SEM_TIMEOUT},           // STATUS_IO_TIMEOUT
    {0xC0000001u, ERROR_GEN_FAILURE},           // STATUS_UNSUCCESSFUL
    {0xC000000Du, ERROR_INVALID_PARAMETER},     // STATUS_INVALID_PARAMETER
};
constexpr ULONG_PTR kCustomer = 0xE0000000u;

ULONG_PTR StatusOf(DWORD error) {
  if (error == ERROR_SUCCESS) return 0;
  for (const auto& [status, mapped] : kStatuses)
    if (mapped == error) return status;
  return kCustomer | error;
}

DWORD ErrorOf(ULONG_PTR status) {
  if (status == 0) return ERROR_SUCCESS;
  for (const auto& [known, error] : kStatuses)
    if (known == status) return error;
  return (status & kCustomer) == kCustomer ? static_cast<DWORD>(status & ~kCustomer) : ERROR_GEN_FAILURE;
}

}  // namespace

void StartOverlapped(OVERLAPPED* overlapped) {
  overlapped->InternalHigh = 0;
  std::atomic_ref(overlapped->Internal).store(STATUS_PENDING);
  if (overlapped->hEvent) ResetEvent(overlapped->hEvent);
}

void CompleteOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD transferred) {
  overlapped->InternalHigh = transferred;
  std::atomic_ref(overlapped->Internal).store(StatusOf(error));
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

}  // namespace korla::kernel

using namespace korla::kernel;

WINAPI_EXPORT BOOL WINAPI GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait) {
  auto object = LookupHandle(file);
  if (!object) return FALSE;
  if (!overlapped || !transferred) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (std::atomic_ref(overlapped->Internal).load() == STATUS_PENDING) {
    if (!wait) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
    if (overlapped->hEvent) {
      WaitForSingleObject(overlapped->hEvent, INFINITE);
    } else if (auto* io = dynamic_cast<OverlappedIo*>(object.get())) {
      io->Wait(overlapped);
    }
  }
  *transferred = static_cast<DWORD>(overlapped->InternalHigh);
  const DWORD error = ErrorOf(std::atomic_ref(overlapped->Internal).load());
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

WINAPI_EXPORT BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped) {
  auto object = LookupHandle(file);
  if (!object) return FALSE;
  auto* io = dynamic_cast<OverlappedIo*>(object.get());
  if (!io) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  return io->Cancel(overlapped) ? TRUE : FALSE;
}
