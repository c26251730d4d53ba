// A program that the shell's tests start. "open FILE 0xREAD" opens FILE with
// ShellExecuteW, hidden, and runs on until the pipe's writers are gone: a
// program that starts its own removal and then ends.
#include <cstdlib>

#include "platform/kernel/command_line.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/shell/shell_execute.h"
#include "platform/user/user_types.h"

int main() {
  const auto args = korla::kernel::SplitCommandLine(korla::text::View(GetCommandLineW()));
  if (args.size() != 4 || args[1] != u"open") return 2;
  const auto pipe = reinterpret_cast<HANDLE>(std::strtoull(korla::text::Utf16ToUtf8(args[3]).c_str(), nullptr, 16));
  if (reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", args[2].c_str(), nullptr, nullptr, SW_HIDE)) <= 32) return 1;
  char byte;
  DWORD read = 0;
  while (ReadFile(pipe, &byte, 1, &read, nullptr) && read > 0) {
  }
  return 0;
}
