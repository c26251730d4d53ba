#include "platform/kernel/sync.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/kernel/named_lock.h"
#include "platform/kernel/text.h"
#include "platform/kernel/thread.h"

namespace korla::kernel {
namespace {

class Event : public Waitable {
 public:
  Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
  Grant TryTake(DWORD) override {
    if (!signalled_) return Grant::kNo;
    if (!manualReset_) signalled_ = false;
    return Grant::kYes;
  }
  void Untake(DWORD) override { signalled_ = true; }
  void Set(bool signalled) {
    {
      std::lock_guard lock(WaitLock());
      signalled_ = signalled;
    }
    if (signalled) WakeWaiters();
  }

 private:
  const bool manualReset_;
  bool signalled_;
};

class Mutex : public Waitable {
 public:
  explicit Mutex(std::optional<NamedLock> named) : named_(std::move(named)) {}
  Grant TryTake(DWORD threadId) override {
    if (count_ > 0) {
      if (owner_ != threadId) return Grant::kNo;
      ++count_;
      return Grant::kYes;
    }
    bool abandoned = false;
    if (named_ && !named_->TryOwn(&abandoned)) return Grant::kNo;
    owner_ = threadId;
    count_ = 1;
    return abandoned ? Grant::kAbandoned : Grant::kYes;
  }
  void Untake(DWORD threadId) override { Release(threadId); }
  bool ChangesElsewhere() const override { return named_.has_value(); }

  // Under WaitLock().
  bool Release(DWORD threadId) {
    if (count_ == 0 || owner_ != threadId) return false;
    if (--count_ == 0) {
      owner_ = 0;
      if (named_) named_->Disown();
    }
    return true;
  }

 private:
  std::optional<NamedLock> named_;
  DWORD owner_ = 0;
  DWORD count_ = 0;
};

// The named mutexes this process holds, so that a name opened twice is one object.
struct NamedMutexes {
  std::mutex mutex;
  std::map<std::u16string, std::weak_ptr<Mutex>> byName;
};
NamedMutexes& namedMutexes() {
  static auto* table = new NamedMutexes;
  return *table;
}

bool Inheritable(LPSECURITY_ATTRIBUTES attributes) { return attributes && attributes->bInheritHandle; }

// Finds or joins a named mutex; nullptr with the last error set on failure.
std::shared_ptr<Mutex> JoinNamedMutex(LPCWSTR rawName, bool mustExist, bool* existed) {
  DWORD error = 0;
  auto name = ObjectName(text::View(rawName), &error);
  if (!name) {
    SetLastError(error);
    return nullptr;
  }
  auto& table = namedMutexes();
  std::lock_guard lock(table.mutex);
  if (auto found = table.byName[*name].lock()) {
    *existed = true;
    return found;
  }
  auto named = NamedLock::Join(*name, mustExist, existed);
  if (!named) return nullptr;
  auto mutex = std::make_shared<Mutex>(std::move(named));
  table.byName[*name] = mutex;
  return mutex;
}

}  // namespace
}  // namespace korla::kernel

using namespace korla::kernel;

WINAPI_EXPORT HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (name && *name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return InsertHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE), Inheritable(attributes));
}

WINAPI_EXPORT BOOL WINAPI SetEvent(HANDLE handle) {
  auto event = Lookup<Event>(handle);
  if (!event) return FALSE;
  event->Set(true);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI ResetEvent(HANDLE handle) {
  auto event = Lookup<Event>(handle);
  if (!event) return FALSE;
  event->Set(false);
  return TRUE;
}

WINAPI_EXPORT HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
  std::shared_ptr<Mutex> mutex;
  bool existed = false;
  if (name && *name) {
    mutex = JoinNamedMutex(name, false, &existed);
    if (!mutex) return nullptr;
  } else {
    mutex = std::make_shared<Mutex>(std::nullopt);
  }
  if (initialOwner && !existed) {
    std::lock_guard lock(WaitLock());
    mutex->TryTake(GetCurrentThreadId());
  }
  HANDLE handle = InsertHandle(mutex, Inheritable(attributes));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

WINAPI_EXPORT HANDLE WINAPI OpenMutexW(DWORD, BOOL inheritHandle, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool existed = false;
  auto mutex = JoinNamedMutex(name, true, &existed);
  return mutex ? InsertHandle(mutex, inheritHandle != FALSE) : nullptr;
}

WINAPI_EXPORT BOOL WINAPI ReleaseMutex(HANDLE handle) {
  auto mutex = Lookup<Mutex>(handle);
  if (!mutex) return FALSE;
  {
    std::lock_guard lock(WaitLock());
    if (!mutex->Release(GetCurrentThreadId())) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
  }
  WakeWaiters();
  return TRUE;
}

namespace {
std::recursive_mutex* SectionLock(LPCRITICAL_SECTION section) { return static_cast<std::recursive_mutex*>(section->DebugInfo); }
void Entered(LPCRITICAL_SECTION section) {
  section->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
  ++section->RecursionCount;
}
}  // namespace

WINAPI_EXPORT void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  *section = CRITICAL_SECTION{};
  section->DebugInfo = new std::recursive_mutex;
  section->LockCount = -1;
}

WINAPI_EXPORT BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  InitializeCriticalSection(section);
  section->SpinCount = spinCount;
  return TRUE;
}

WINAPI_EXPORT void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  SectionLock(section)->lock();
  Entered(section);
}

WINAPI_EXPORT BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!SectionLock(section)->try_lock()) return FALSE;
  Entered(section);
  return TRUE;
}

WINAPI_EXPORT void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (--section->RecursionCount == 0) section->OwningThread = nullptr;
  SectionLock(section)->unlock();
}

WINAPI_EXPORT void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete SectionLock(section);
  section->DebugInfo = nullptr;
}
