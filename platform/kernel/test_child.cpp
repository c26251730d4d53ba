// A program that tests start as a child process. Its first argument names
// what it does; most write what they saw to the pipe handle given as "0x..."
// in the last argument.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/test_child.h"
#include "platform/kernel/text.h"

using korla::text::Utf16ToUtf8;

namespace {

HANDLE HandleArg(const std::u16string& arg) {
  return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::strtoull(Utf16ToUtf8(arg).c_str(), nullptr, 16)));
}

void Say(HANDLE out, const std::string& text) {
  DWORD written = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main() {
  const auto args = korla::kernel::SplitCommandLine(GetCommandLineW());
  if (args.size() < 2) return 2;
  const std::string mode = Utf16ToUtf8(args[1]);
  const HANDLE out = HandleArg(args.back());

  if (mode == "report") {
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    Say(out, Utf16ToUtf8(GetCommandLineW()) + "\n" + Utf16ToUtf8(path) + "\n" + Utf16ToUtf8(korla::machine::CurrentDirectory()) + "\n" +
                 std::to_string(startup.dwFlags & STARTF_USESHOWWINDOW ? startup.wShowWindow : -1) + "\n" + GetCommandLineA());
    return 0;
  }
  if (mode == "read") {  // read <handle> <out>: everything the handle gives, then how it ended
    const HANDLE pipe = HandleArg(args[2]);
    std::string got;
    char buffer[64];
    DWORD read = 0;
    BOOL ok;
    while ((ok = ReadFile(pipe, buffer, sizeof buffer, &read, nullptr)) && read > 0) got.append(buffer, read);
    Say(out, got + "|" + (ok ? "end" : std::to_string(GetLastError())));
    return 0;
  }
  if (mode == "mutex") {  // mutex <name> <out>: takes the mutex and keeps it
    HANDLE mutex = CreateMutexW(nullptr, TRUE, args[2].c_str());
    Say(out, GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : mutex ? "owned" : "failed");
    CloseHandle(out);
    Sleep(INFINITE);
  }
  if (mode == "load") {  // load <dll> <out>
    HMODULE module = LoadLibraryW(args[2].c_str());
    Say(out, module ? "loaded" : "failed " + std::to_string(GetLastError()));
    return 0;
  }
  if (mode == "note") {  // note ...: leaves its command line and show flag in the machine's note file
    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    const auto note = *korla::machine::MapPath(korla::testing::kNoteFile);
    std::ofstream(note.string() + ".tmp") << Utf16ToUtf8(GetCommandLineW()) << "\n" << startup.wShowWindow;
    std::filesystem::rename(note.string() + ".tmp", note);
    return 0;
  }
  if (mode == "spawn") {  // spawn <out>: starts a sleeping child of its own, tells its id and ends
    std::u16string line = u"\"" + korla::kernel::ProgramPath() + u"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 4;
    Say(out, std::to_string(info.dwProcessId));
    return 0;
  }
  if (mode == "exit") ExitProcess(static_cast<UINT>(std::strtoul(Utf16ToUtf8(args[2]).c_str(), nullptr, 0)));
  if (mode == "sleep") Sleep(INFINITE);
  return 3;
}
