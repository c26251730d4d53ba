#include "platform/kernel/handles.h"

#include <gtest/gtest.h>

#include <string>

using namespace korla::kernel;

namespace {
class Buffer : public KernelObject {
 public:
  bool Write(const void* data, DWORD size, DWORD* done) override {
    text.append(static_cast<const char*>(data), size);
    *done = size;
    return true;
  }
  std::string text;
};
}  // namespace

TEST(Handles, ObjectsAreReachedThroughTheirHandlesUntilClosed) {
  auto buffer = std::make_shared<Buffer>();
  HANDLE h = InsertHandle(buffer);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(h) % 4, 0u);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(buffer->text, "abc");

  // The default object refuses to be read.
  char c;
  DWORD read = 7;
  EXPECT_FALSE(ReadFile(h, &c, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_EQ(read, 0u);

  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Handles, ValuesAreNotReusedAndInheritedValuesCanBePlaced) {
  HANDLE a = InsertHandle(std::make_shared<Buffer>());
  CloseHandle(a);
  HANDLE b = InsertHandle(std::make_shared<Buffer>(), true);
  EXPECT_NE(a, b);
  EXPECT_TRUE(IsInheritable(b));
  EXPECT_FALSE(InsertHandleAt(b, std::make_shared<Buffer>(), false));
  HANDLE placed = reinterpret_cast<HANDLE>(0x7000);
  EXPECT_TRUE(InsertHandleAt(placed, std::make_shared<Buffer>(), true));
  EXPECT_TRUE(Lookup<Buffer>(placed));
  CloseHandle(placed);
  CloseHandle(b);
}
