#include "platform/kernel/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel/errors.h"

namespace {

class Memory : public ::testing::Test {
 protected:
  ~Memory() override { korla::kernel::FailAllocationsAfter(-1); }
};

bool AllZero(const void* p, SIZE_T n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (SIZE_T i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

}  // namespace

TEST_F(Memory, HeapBlocksKeepTheirSizeAndZeroOnRequest) {
  HANDLE heap = GetProcessHeap();
  auto* p = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_TRUE(p);
  EXPECT_TRUE(AllZero(p, 100));
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  std::memset(p, 'x', 100);
  p = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 300));
  ASSERT_TRUE(p);
  EXPECT_EQ(p[99], 'x');
  EXPECT_TRUE(AllZero(p + 100, 200));
  EXPECT_EQ(HeapSize(heap, 0, p), 300u);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 4000), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 10), p);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_FALSE(HeapFree(heap, 0, p));  // already freed
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST_F(Memory, PrivateHeapsFreeTheirBlocksWhenDestroyed) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_TRUE(heap);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(HeapAlloc(heap, 0, 64));  // freed by HeapDestroy (ASan would report a leak)
  void* other = HeapAlloc(heap, 0, 8);
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, other));  // not a block of the process heap
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
}

TEST_F(Memory, MoveableGlobalMemoryIsLockedThroughItsHandle) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_TRUE(h);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_TRUE(p);
  EXPECT_NE(static_cast<void*>(p), h);
  EXPECT_TRUE(AllZero(p, 16));
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  std::memcpy(p, "abc", 4);
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_ZEROINIT), h);  // the handle stays
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_STREQ(p, "abc");
  EXPECT_TRUE(AllZero(p + 16, 4096 - 16));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Memory, FixedGlobalMemoryIsItsOwnAddress) {
  HGLOBAL h = GlobalAlloc(GPTR, 10);
  ASSERT_TRUE(h);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_TRUE(AllZero(h, 10));
  EXPECT_EQ(GlobalReAlloc(h, 5, 0), h);  // shrinks in place
  EXPECT_EQ(GlobalSize(h), 5u);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);  // may not move
  HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
  ASSERT_TRUE(moved);
  EXPECT_EQ(GlobalSize(moved), static_cast<SIZE_T>(1 << 20));
  EXPECT_EQ(GlobalFree(moved), nullptr);
  HLOCAL l = LocalAlloc(LPTR, 3);
  ASSERT_TRUE(l);
  EXPECT_EQ(LocalFree(l), nullptr);
}

TEST_F(Memory, SwitchFailsAllocationsAfterACountForAWhileOrForever) {
  korla::kernel::FailAllocationsAfter(2, 3);
  void* a = HeapAlloc(GetProcessHeap(), 0, 8);
  HGLOBAL b = GlobalAlloc(GMEM_FIXED, 8);
  EXPECT_TRUE(a && b);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 8), nullptr);
  void* c = HeapAlloc(GetProcessHeap(), 0, 8);  // the failing stretch is over
  EXPECT_TRUE(c);
  korla::kernel::FailAllocationsAfter(0);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(HeapReAlloc(GetProcessHeap(), 0, a, 1000), nullptr);
  EXPECT_EQ(LocalAlloc(LPTR, 8), nullptr);
  korla::kernel::FailAllocationsAfter(-1);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, a));
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, c));
  EXPECT_EQ(GlobalFree(b), nullptr);
}

TEST_F(Memory, EnvironmentMakesANewProcessFail) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child runs the program anew and reads the environment
  ::setenv("KORLA_FAIL_ALLOCATIONS", "1", 1);
  EXPECT_EXIT(
      {
        const bool first = HeapAlloc(GetProcessHeap(), 0, 8) != nullptr;
        const bool second = HeapAlloc(GetProcessHeap(), 0, 8) != nullptr;
        std::_Exit(first && !second ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
  ::unsetenv("KORLA_FAIL_ALLOCATIONS");
}
