#include "platform/kernel/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/wait.h"

namespace korla::threads {
namespace {

using kernel::Grant;
using kernel::WaitLock;

struct ThreadState {
  DWORD id = 0;
  bool suspended = false;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  std::condition_variable resumed;  // under WaitLock()
};

class Thread : public kernel::Waitable {
 public:
  explicit Thread(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}
  Grant TryTake(DWORD) override { return state_->done ? Grant::kYes : Grant::kNo; }
  const std::shared_ptr<ThreadState>& state() const { return state_; }

 private:
  std::shared_ptr<ThreadState> state_;
};

kernel::FailureSwitch& CreationSwitch() {
  static auto* s = new kernel::FailureSwitch("KORLA_FAIL_THREADS");
  return *s;
}

std::vector<void (*)(DWORD)>& ExitHooks() {
  static auto* hooks = new std::vector<void (*)(DWORD)>;
  return *hooks;
}

// The state of a thread made by CreateThread; ends it when the thread ends,
// by return or by ExitThread.
struct CurrentThread {
  std::shared_ptr<ThreadState> state;
  ~CurrentThread() {
    if (!state) return;
    std::vector<void (*)(DWORD)> hooks;
    {
      std::lock_guard lock(WaitLock());
      hooks = ExitHooks();
    }
    for (auto hook : hooks) hook(state->id);
    {
      std::lock_guard lock(WaitLock());
      state->done = true;
    }
    kernel::WakeWaiters();
  }
};
thread_local CurrentThread t_current;

void* Run(void* arg) {
  auto state = *static_cast<std::shared_ptr<ThreadState>*>(arg);
  delete static_cast<std::shared_ptr<ThreadState>*>(arg);
  t_current.state = state;
  {
    std::unique_lock lock(WaitLock());
    state->id = static_cast<DWORD>(::gettid());
    state->resumed.notify_all();
    state->resumed.wait(lock, [&] { return !state->suspended; });
  }
  const DWORD code = state->start(state->parameter);
  std::lock_guard lock(WaitLock());
  state->exitCode = code;
  return nullptr;
}

}  // namespace

bool ThreadExists(DWORD threadId) {
  std::error_code ec;
  return threadId != 0 && std::filesystem::exists("/proc/self/task/" + std::to_string(threadId), ec);
}

void FailThreadCreationAfter(long succeeding, long failing) { CreationSwitch().Set(succeeding, failing); }

void AddThreadExitHook(void (*hook)(DWORD)) {
  std::lock_guard lock(WaitLock());
  ExitHooks().push_back(hook);
}

std::shared_ptr<kernel::KernelObject> CurrentThreadObject() {
  if (t_current.state) return std::make_shared<Thread>(t_current.state);
  auto state = std::make_shared<ThreadState>();
  state->id = static_cast<DWORD>(::gettid());
  return std::make_shared<Thread>(state);
}

}  // namespace korla::threads

using korla::threads::Thread;
using korla::threads::ThreadState;

WINAPI_EXPORT HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                         LPVOID parameter, DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!korla::threads::CreationSwitch().Allow()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto state = std::make_shared<ThreadState>();
  state->start = start;
  state->parameter = parameter;
  state->suspended = (flags & CREATE_SUSPENDED) != 0;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize >= static_cast<SIZE_T>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attr, stackSize);
  pthread_t thread;
  auto* arg = new std::shared_ptr<ThreadState>(state);
  const int rc = pthread_create(&thread, &attr, korla::threads::Run, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    // The id is known once the thread runs.
    std::unique_lock lock(korla::kernel::WaitLock());
    while (state->id == 0) state->resumed.wait(lock);
  }
  if (threadId) *threadId = state->id;
  const bool inheritable = attributes && attributes->bInheritHandle;
  return korla::kernel::InsertHandle(std::make_shared<Thread>(state), inheritable);
}

WINAPI_EXPORT DWORD WINAPI GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

WINAPI_EXPORT HANDLE WINAPI GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

namespace {
std::shared_ptr<ThreadState> LookupThread(HANDLE handle) {
  if (handle == GetCurrentThread()) return std::static_pointer_cast<Thread>(korla::threads::CurrentThreadObject())->state();
  auto thread = korla::kernel::Lookup<Thread>(handle);
  return thread ? thread->state() : nullptr;
}
}  // namespace

WINAPI_EXPORT DWORD WINAPI GetThreadId(HANDLE handle) {
  auto state = LookupThread(handle);
  return state ? state->id : 0;
}

WINAPI_EXPORT BOOL WINAPI GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto state = LookupThread(handle);
  if (!state) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(korla::kernel::WaitLock());
  *exitCode = state->done ? state->exitCode : STILL_ACTIVE;
  return TRUE;
}

WINAPI_EXPORT DWORD WINAPI ResumeThread(HANDLE handle) {
  auto state = LookupThread(handle);
  if (!state) return static_cast<DWORD>(-1);
  std::lock_guard lock(korla::kernel::WaitLock());
  const DWORD previous = state->suspended ? 1 : 0;
  state->suspended = false;
  state->resumed.notify_all();
  return previous;
}

WINAPI_EXPORT void WINAPI ExitThread(DWORD exitCode) {
  if (auto& state = korla::threads::t_current.state) {
    std::lock_guard lock(korla::kernel::WaitLock());
    state->exitCode = exitCode;
  }
  pthread_exit(nullptr);
}

