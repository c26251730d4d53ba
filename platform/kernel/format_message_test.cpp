#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"

namespace {

constexpr DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

struct Outcome {
  DWORD returned;
  DWORD error;  // the last error when it failed
  std::u16string text;
};

Outcome Call(DWORD flags, DWORD id, DWORD language = 0, DWORD size = 256, va_list* arguments = nullptr) {
  WCHAR buffer[256] = {};
  SetLastError(0);
  const DWORD returned = FormatMessageW(flags, nullptr, id, language, buffer, size, arguments);
  return {returned, returned ? 0 : GetLastError(), returned ? std::u16string(buffer) : u""};
}

TEST(FormatMessage, TheSystemGivesTheEnglishTextOfEachCodeThePlatformSets) {
  struct Case {
    DWORD id;
    std::u16string_view text;
  } cases[] = {
      {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
      {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
      {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
      {ERROR_BUSY, u"The requested resource is in use.\r\n"},
      {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
      {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
      {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is unknown.\r\n"},
      {ERROR_BAD_EXE_FORMAT, u"%1 is not a valid Win32 application.\r\n"},  // the insert kept
  };
  for (const auto& c : cases) {
    const auto got = Call(kSystem, c.id);
    EXPECT_EQ(got.text, c.text) << c.id;
    EXPECT_EQ(got.returned, c.text.size()) << c.id;
  }
}

TEST(FormatMessage, EveryErrorCodeOfTheKernelHasAText) {
  for (const DWORD id : {ERROR_INVALID_FUNCTION, ERROR_PATH_NOT_FOUND, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY,
                         ERROR_SHARING_VIOLATION, ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER, ERROR_MORE_DATA,
                         ERROR_NO_MORE_ITEMS, ERROR_DIR_NOT_EMPTY, ERROR_TIMEOUT, ERROR_INVALID_WINDOW_HANDLE,
                         ERROR_PRINTER_NOT_FOUND, ERROR_SERVICE_NOT_ACTIVE, ERROR_DEVICE_NOT_CONNECTED,
                         ERROR_ELEVATION_REQUIRED, ERROR_INVALID_PRINTER_NAME, ERROR_NOT_FOUND, WAIT_TIMEOUT}) {
    const auto got = Call(kSystem, id);
    EXPECT_GT(got.returned, 2u) << id;
    EXPECT_TRUE(got.text.ends_with(u".\r\n")) << id;
  }
}

TEST(FormatMessage, FailuresAndFlags) {
  struct Case {
    const char* what;
    DWORD flags, id, language, size;
    DWORD returned, error;
    std::u16string_view text;
  } cases[] = {
      {"no text for the code", kSystem, 0x12345, 0, 256, 0, ERROR_MR_MID_NOT_FOUND, u""},
      {"a language the system lacks", kSystem, ERROR_BUSY, 0x0407, 256, 0, ERROR_RESOURCE_LANG_NOT_FOUND, u""},
      {"US English", kSystem, ERROR_BUSY, 0x0409, 256, 35, 0, u"The requested resource is in use.\r\n"},
      {"room for the text but not its end", kSystem, ERROR_BUSY, 0, 35, 0, ERROR_INSUFFICIENT_BUFFER, u""},
      {"just room", kSystem, ERROR_BUSY, 0, 36, 35, 0, u"The requested resource is in use.\r\n"},
      {"no line breaks", kSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK, ERROR_BUSY, 0, 256, 33, 0, u"The requested resource is in use."},
      {"no source", FORMAT_MESSAGE_IGNORE_INSERTS, ERROR_BUSY, 0, 256, 0, ERROR_INVALID_PARAMETER, u""},
      {"inserts without arguments", FORMAT_MESSAGE_FROM_SYSTEM, ERROR_BAD_EXE_FORMAT, 0, 256, 0, ERROR_INVALID_PARAMETER, u""},
  };
  for (const auto& c : cases) {
    const auto got = Call(c.flags, c.id, c.language, c.size);
    EXPECT_EQ(got.returned, c.returned) << c.what;
    EXPECT_EQ(got.error, c.error) << c.what;
    EXPECT_EQ(got.text, c.text) << c.what;
  }
}

TEST(FormatMessage, InsertsComeFromAnArgumentArray) {
  const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(u"setup.exe")};
  const auto got = Call(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, ERROR_BAD_EXE_FORMAT, 0, 256,
                        reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
  EXPECT_EQ(got.text, u"setup.exe is not a valid Win32 application.\r\n");
}

TEST(FormatMessage, AnAllocatedBufferHoldsTheTextAndIsFreedWithLocalFree) {
  LPWSTR text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, ERROR_CANCELLED, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, n), u"The operation was canceled by the user.\r\n");
  EXPECT_EQ(text[n], u'\0');
  EXPECT_EQ(LocalFree(text), nullptr);
}

}  // namespace
