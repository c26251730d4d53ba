/*
 * Turns the monitor's command line into the status pipe's handle: the line is split into
 * arguments, and the argument after the program name is parsed as hexadecimal.
 */
#include "SM/Wardlet/start_arguments.h"

#include <cstdint>

namespace korla::wardlet {

HANDLE ParseHandleArgument(LPCWSTR argument) {
  const char16_t* prefix = wcsstr(argument, u"0x");
  if (!prefix) return nullptr;
  // Sign extension: "0xFFFFFFFF" reads as 4294967295, becomes -1 as int32 and stays -1 as INT_PTR.
  const auto value = static_cast<std::int32_t>(wcstoul(prefix + 2, nullptr, 16));
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(value));
}

HANDLE PipeHandleOfCommandLine(LPCWSTR commandLine) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
  if (!arguments) return nullptr;
  HANDLE handle = count > 1 ? ParseHandleArgument(arguments[1]) : nullptr;
  LocalFree(arguments);
  return handle;
}

}  // namespace korla::wardlet
