/*
 * Checks that only the first argument after the program name yields the handle, read from that
 * argument's first "0x". The result is 0 when that argument or its prefix is missing.
 */
#include "SM/Wardlet/start_arguments.h"

#include <gtest/gtest.h>

namespace {

using korla::wardlet::PipeHandleOfCommandLine;

TEST(StartArguments, TheFirstHexadecimalArgumentIsThePipeHandle) {
  // In "x0x2Bz" the search skips the leading x and parsing stops at z, giving 0x2B.
  const std::pair<const char16_t*, INT_PTR> cases[] = {
      {u"Wardlet.exe 0x1A4 0x1B0", 0x1A4},
      {u"Wardlet.exe 0x1a4", 0x1A4},
      {u"\"C:\\Program Files\\Wardlet.exe\" 0xFFFFFFFF 0x1", -1},
      {u"Wardlet.exe x0x2Bz 0x1", 0x2B},
      {u"Wardlet.exe 420 0x1B0", 0},
      {u"Wardlet.exe 0x 0x1", 0},
      {u"Wardlet.exe", 0},
  };
  for (const auto& [line, handle] : cases)
    EXPECT_EQ(reinterpret_cast<INT_PTR>(PipeHandleOfCommandLine(line)), handle);
}

}  // namespace
