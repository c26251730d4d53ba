#include "platform/kernel/wait.h"

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread.h"

namespace korla::kernel {
namespace {

std::condition_variable& Changed() {
  static auto* changed = new std::condition_variable;
  return *changed;
}

// Host time between two looks at objects that change in other processes:
// short at first, longer while nothing changes.
constexpr auto kFirstPoll = std::chrono::milliseconds(1);
constexpr auto kLongestPoll = std::chrono::milliseconds(20);

// One attempt to satisfy the wait; the result, or nothing yet.
std::optional<DWORD> TryOnce(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD threadId) {
  if (!all) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const Grant g = objects[i]->TryTake(threadId);
      if (g == Grant::kYes) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      if (g == Grant::kAbandoned) return WAIT_ABANDONED_0 + static_cast<DWORD>(i);
    }
    return std::nullopt;
  }
  std::optional<DWORD> abandoned;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Grant g = objects[i]->TryTake(threadId);
    if (g == Grant::kNo) {
      while (i-- > 0) objects[i]->Untake(threadId);
      return std::nullopt;
    }
    if (g == Grant::kAbandoned && !abandoned) abandoned = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
  }
  return abandoned ? *abandoned : WAIT_OBJECT_0;
}

DWORD Wait(const HANDLE* handles, DWORD count, bool all, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  bool poll = false;
  for (DWORD i = 0; i < count; ++i) {
    auto object = std::dynamic_pointer_cast<Waitable>(LookupObject(handles[i]));
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    poll = poll || object->ChangesElsewhere();
    objects.push_back(std::move(object));
  }
  const auto deadline = clock::Deadline(milliseconds);
  const DWORD threadId = ::GetCurrentThreadId();
  std::chrono::steady_clock::duration pollInterval = kFirstPoll;
  std::unique_lock lock(WaitLock());
  for (;;) {
    if (auto result = TryOnce(objects, all, threadId)) return *result;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return WAIT_TIMEOUT;
    if (poll) {
      Changed().wait_until(lock, std::min(deadline, now + pollInterval));
      pollInterval = std::min<std::chrono::steady_clock::duration>(pollInterval * 2, kLongestPoll);
    } else if (milliseconds == INFINITE) {
      Changed().wait(lock);
    } else {
      Changed().wait_until(lock, deadline);
    }
  }
}

}  // namespace

std::mutex& WaitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void WakeWaiters() { Changed().notify_all(); }

}  // namespace korla::kernel

WINAPI_EXPORT DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return korla::kernel::Wait(&handle, 1, false, milliseconds);
}

WINAPI_EXPORT DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  return korla::kernel::Wait(handles, count, waitAll != FALSE, milliseconds);
}
