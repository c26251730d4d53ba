#include "platform/shell/command_line_to_argv.h"

#include <cstring>

#include "platform/kernel/command_line.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"

WINAPI_EXPORT LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* numArgs) {
  if (!numArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto args = korla::kernel::SplitCommandLine(korla::text::View(commandLine));
  if (args.empty()) args.push_back(korla::kernel::ProgramPath());  // an empty line names the program

  std::size_t units = 0;
  for (const auto& arg : args) units += arg.size() + 1;
  const std::size_t pointers = (args.size() + 1) * sizeof(LPWSTR);
  auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, pointers + units * sizeof(WCHAR)));
  if (!block) return nullptr;
  auto** argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<WCHAR*>(block + pointers);
  for (std::size_t i = 0; i < args.size(); ++i) {
    argv[i] = text;
    std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(WCHAR));
    text += args[i].size() + 1;
  }
  argv[args.size()] = nullptr;
  *numArgs = static_cast<int>(args.size());
  return argv;
}
