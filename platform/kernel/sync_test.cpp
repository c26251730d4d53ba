#include "platform/kernel/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/kernel/thread.h"
#include "platform/testing/temp_machine.h"

using namespace korla::testing;

namespace {

class SyncTest : public MachineTest {
 protected:
  void SetUp() override {
    korla::machine::Facts fast;
    fast.timeScale = 0.01;  // time-outs of the tests pass quickly
    machine_.SetFacts(fast);
  }
};

TEST_F(SyncTest, AutoResetEventWakesOneWaitManualResetStaysSignalled) {
  HANDLE autoReset = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(autoReset, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(manual, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"shared"), nullptr);
  CloseHandle(autoReset);
  CloseHandle(manual);
}

TEST_F(SyncTest, WaitForAnyAndForAll) {
  HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE b = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE both[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  SetEvent(b);
  // Waiting for all takes nothing while one is missing.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  HANDLE bad[] = {a, reinterpret_cast<HANDLE>(0x7777770)};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(SyncTest, ThreadsEndWithTheirExitCodeAndWakeWaiters) {
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Work {
    HANDLE gate;
    std::atomic<DWORD> id{0};
  } work{gate};
  auto body = [](LPVOID p) -> DWORD {
    auto* w = static_cast<Work*>(p);
    w->id = GetCurrentThreadId();
    WaitForSingleObject(w->gate, INFINITE);
    return 42;
  };
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, body, &work, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_TRUE(korla::threads::ThreadExists(id));
  EXPECT_EQ(GetThreadId(thread), id);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(thread, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(gate);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(work.id, id);
  CloseHandle(thread);

  // A suspended thread runs once resumed; ExitThread sets the code.
  thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { ExitThread(9); }, nullptr, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 9u);
  CloseHandle(thread);
  CloseHandle(gate);
}

DWORD WINAPI ReturnSeven(LPVOID) { return 7; }

// Starts a thread and waits for it; whether it ran.
bool ThreadRuns() {
  HANDLE thread = CreateThread(nullptr, 0, ReturnSeven, nullptr, 0, nullptr);
  if (!thread) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

TEST_F(SyncTest, TheFailureSwitchMakesThreadCreationFailAsAskedThenRecover) {
  korla::threads::FailThreadCreationAfter(1, 2);
  EXPECT_TRUE(ThreadRuns());
  SetLastError(0);
  EXPECT_FALSE(ThreadRuns());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_FALSE(ThreadRuns());
  EXPECT_TRUE(ThreadRuns());

  korla::threads::FailThreadCreationAfter(0);
  EXPECT_FALSE(ThreadRuns());
  EXPECT_FALSE(ThreadRuns());
  korla::threads::FailThreadCreationAfter(-1);
  EXPECT_TRUE(ThreadRuns());
}

TEST_F(SyncTest, TheEnvironmentMakesThreadCreationFailInANewProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child runs the program anew and reads the environment
  ::setenv("KORLA_FAIL_THREADS", "1", 1);
  EXPECT_EXIT(std::_Exit(ThreadRuns() && !ThreadRuns() && GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? 7 : 1),
              ::testing::ExitedWithCode(7), "");
  ::unsetenv("KORLA_FAIL_THREADS");
}

TEST_F(SyncTest, MutexIsRecursiveForItsOwnerOnly) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  auto tryFromOtherThread = [](LPVOID m) -> DWORD {
    const DWORD result = WaitForSingleObject(static_cast<HANDLE>(m), 0);
    return result | (ReleaseMutex(static_cast<HANDLE>(m)) ? 0 : GetLastError() << 8);
  };
  HANDLE thread = CreateThread(nullptr, 0, tryFromOtherThread, mutex, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, static_cast<DWORD>(WAIT_TIMEOUT | (ERROR_NOT_OWNER << 8)));
  CloseHandle(thread);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(mutex);
}

TEST_F(SyncTest, NamedMutexNamesWithinOneProcess) {
  HANDLE first = CreateMutexW(nullptr, TRUE, u"Local\\korla.single");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, TRUE, u"korla.single");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Names are case-sensitive.
  HANDLE other = CreateMutexW(nullptr, FALSE, u"KORLA.single");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(ReleaseMutex(second));  // one object: the owner releases through either handle
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"printer\\name"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, std::u16string(300, u'x').c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  for (HANDLE h : {first, second, other}) CloseHandle(h);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"korla.single"), nullptr);
}

TEST(CriticalSection, ExcludesOtherThreadsAndNests) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EXPECT_EQ(section.RecursionCount, 2);
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID s) -> DWORD { return TryEnterCriticalSection(static_cast<LPCRITICAL_SECTION>(s)); },
                               &section, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD entered = 1;
  GetExitCodeThread(thread, &entered);
  EXPECT_EQ(entered, 0u);
  CloseHandle(thread);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  EXPECT_EQ(section.OwningThread, nullptr);
  DeleteCriticalSection(&section);
}

}  // namespace
