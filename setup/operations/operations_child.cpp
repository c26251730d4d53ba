// A program the setup operation tests start inside the machine, so that the
// operation runs in a process of its own from a program folder of the
// package. Its first argument names the operation; it writes what it has to
// say to the pipe handle given as "0x..." in the last argument.
//   load <out>                                   LoadSetupConfig, then the title
//   copy <source> <target> <language> <dll> <out>  CopyFolderOrExit with that language DLL
#include <cstdlib>
#include <string>

#include "platform/kernel/command_line.h"
#include "platform/kernel/text.h"
#include "platform/mfc/module_state.h"
#include "platform/win32.h"
#include "setup/operations/package_copy.h"
#include "setup/operations/setup_config.h"

using korla::text::Utf16ToUtf8;

namespace {

void Say(const std::u16string& handleText, const std::string& text) {
  const auto out = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::strtoull(Utf16ToUtf8(handleText).c_str(), nullptr, 16)));
  DWORD written = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main() {
  const auto args = korla::kernel::SplitCommandLine(GetCommandLineW());
  if (args.size() < 3) return 2;
  const std::u16string& mode = args[1];
  if (mode == u"load" && args.size() == 3) {
    LoadSetupConfig();
    ReadHeadingLine();
    Say(args.back(), Utf16ToUtf8(g_szTitle));
    return 0;
  }
  if (mode == u"copy" && args.size() == 7) {
    if (HMODULE language = LoadLibraryW(args[5].c_str())) AfxSetResourceHandle(language);
    const DWORD rootLength = static_cast<DWORD>(args[2].size() * 2 + 1);
    const DWORD result = CopyFolderOrExit(nullptr, args[2].c_str(), args[3].c_str(), rootLength, args[4].c_str());
    Say(args.back(), std::to_string(result));
    return static_cast<int>(result);
  }
  return 2;
}
