// Tests' side of the test child program: installing it into the machine and
// running it with an output pipe.
#pragma once

#include <filesystem>
#include <string>

#include "platform/kernel/pipe.h"
#include "platform/kernel/process.h"
#include "platform/kernel/wait.h"
#include "platform/kernel/text.h"

namespace korla::testing {

#ifdef KORLA_TEST_CHILD  // the tests' side; the child itself starts no children
inline const std::filesystem::path kTestChild = KORLA_TEST_CHILD;
#endif
// Where the child's "note" mode leaves its command line, for starts without a pipe.
inline constexpr std::u16string_view kNoteFile = u"C:\\Users\\Public\\Documents\\note.txt";

// The handle value as a child reads it from its command line.
inline std::u16string HandleText(HANDLE handle) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(handle)));
  return text::Utf8ToUtf16(text);
}

// Reads a pipe until it fails (its writers are gone).
inline std::string ReadAll(HANDLE pipe) {
  std::string all;
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr)) all.append(buffer, read);
  return all;
}

struct ChildRun {
  BOOL started = FALSE;
  DWORD error = 0;
  PROCESS_INFORMATION info{};
  HANDLE output = nullptr;  // read end of the child's output pipe
};

// Starts a child with an inheritable output pipe whose handle ends the command line.
inline ChildRun StartChild(const std::u16string& application, std::u16string commandLine, const STARTUPINFOW* startup = nullptr,
                           LPCWSTR currentDirectory = nullptr) {
  ChildRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE write = nullptr;
  CreatePipe(&run.output, &write, &inherit, 0);
  SetHandleInformation(run.output, HANDLE_FLAG_INHERIT, 0);  // the parent's end stays here
  commandLine += u" " + HandleText(write);
  STARTUPINFOW plain{};
  plain.cb = sizeof plain;
  run.started = CreateProcessW(application.empty() ? nullptr : application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, currentDirectory, startup ? const_cast<STARTUPINFOW*>(startup) : &plain, &run.info);
  run.error = GetLastError();
  CloseHandle(write);
  return run;
}

// Waits for the child's output pipe to end and for the child to exit; its output.
inline std::string Finish(ChildRun& run, DWORD* exitCode = nullptr) {
  std::string output = ReadAll(run.output);
  CloseHandle(run.output);
  if (run.started) {
    WaitForSingleObject(run.info.hProcess, INFINITE);
    if (exitCode) GetExitCodeProcess(run.info.hProcess, exitCode);
    CloseHandle(run.info.hProcess);
    CloseHandle(run.info.hThread);
  }
  return output;
}

}  // namespace korla::testing
