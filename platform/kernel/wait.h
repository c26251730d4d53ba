// Waitable kernel objects and WaitForSingleObject/WaitForMultipleObjects.
//
// All waits of a process share one lock and one condition: an object changes
// its state under WaitLock() and then calls WakeWaiters(). Objects whose state
// changes in another process (processes, named mutexes) are polled while a
// wait is on them.
#pragma once

#include <mutex>

#include "platform/kernel/handles.h"

#define WAIT_ABANDONED_0 WAIT_ABANDONED
#define MAXIMUM_WAIT_OBJECTS 64

namespace korla::kernel {

enum class Grant { kNo, kYes, kAbandoned };

class KORLA_EXPORT Waitable : public KernelObject {
 public:
  // Under WaitLock(): takes the object for the calling thread when it is
  // signalled (an auto-reset event resets, a mutex becomes owned).
  virtual Grant TryTake(DWORD threadId) = 0;
  // Under WaitLock(): gives back what TryTake took, when a wait for all
  // objects cannot take every one of them.
  virtual void Untake(DWORD /*threadId*/) {}
  virtual bool ChangesElsewhere() const { return false; }
};

KORLA_EXPORT std::mutex& WaitLock();
KORLA_EXPORT void WakeWaiters();

}  // namespace korla::kernel

WINAPI_EXPORT DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WINAPI_EXPORT DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
