#include "platform/kernel/pipe.h"

#include <gtest/gtest.h>

#include "platform/kernel/process.h"

namespace {

TEST(Pipe, EndOfDataAndAGoneReaderAreFailuresNotEmptySuccesses) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(write, "abcdef", 6, &done, nullptr));
  EXPECT_EQ(done, 6u);

  char buffer[16] = {};
  DWORD peeked = 0, available = 0;
  ASSERT_TRUE(PeekNamedPipe(read, buffer, 2, &peeked, &available, nullptr));
  EXPECT_EQ(peeked, 2u);
  EXPECT_EQ(available, 6u);
  ASSERT_TRUE(ReadFile(read, buffer, 4, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "abcd");

  CloseHandle(write);
  ASSERT_TRUE(ReadFile(read, buffer, sizeof buffer, &done, nullptr));  // what was written stays readable
  EXPECT_EQ(std::string(buffer, done), "ef");
  EXPECT_FALSE(PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr));
  EXPECT_FALSE(ReadFile(read, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  EXPECT_EQ(done, 0u);
  CloseHandle(read);

  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  CloseHandle(read);
  EXPECT_FALSE(WriteFile(write, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  CloseHandle(write);
}

TEST(Pipe, ADuplicateKeepsThePipeOpenAndInheritanceIsAFlag) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(read, &flags));
  EXPECT_EQ(flags, static_cast<DWORD>(HANDLE_FLAG_INHERIT));
  ASSERT_TRUE(SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0));
  ASSERT_TRUE(GetHandleInformation(read, &flags));
  EXPECT_EQ(flags, 0u);

  HANDLE copy = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), write, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
  EXPECT_NE(copy, write);
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(write, "x", 1, &done, nullptr));  // the source was closed
  ASSERT_TRUE(WriteFile(copy, "y", 1, &done, nullptr));
  char c = 0;
  ASSERT_TRUE(ReadFile(read, &c, 1, &done, nullptr));
  EXPECT_EQ(c, 'y');
  CloseHandle(copy);
  EXPECT_FALSE(ReadFile(read, &c, 1, &done, nullptr));
  CloseHandle(read);
}

TEST(Pipe, ValuesThatAreNoHandleFailReadFile) {
  char c;
  DWORD done = 7;
  for (ULONG_PTR value : {0x0ull, 0x1234ull, 0xFFFFFFFFFFFFFFFFull}) {
    EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(value), &c, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(done, 0u);
  }
}

}  // namespace
