// A stand-in for the system's rundll32.exe in the uninstaller's tests:
// writes the arguments it was given, one a line, to C:\rundll32-arguments.txt
// and, while the test holds the mutex "Local\KorlaRemovalHeld", waits for
// it, so that the uninstaller's progress page stays up.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/command_line.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/win32.h"

int main() {
  const auto arguments = korla::kernel::SplitCommandLine(korla::text::View(GetCommandLineW()));
  const auto file = korla::machine::MapPath(u"C:\\rundll32-arguments.txt");
  if (!file) return 1;
  // Written aside and renamed, so that the file appears whole.
  auto partial = *file;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary);
    for (std::size_t i = 1; i < arguments.size(); ++i) out << korla::text::Utf16ToUtf8(arguments[i]) << "\n";
  }
  std::filesystem::rename(partial, *file);
  HANDLE held = CreateMutexW(nullptr, FALSE, u"Local\\KorlaRemovalHeld");
  if (held && GetLastError() == ERROR_ALREADY_EXISTS && WaitForSingleObject(held, INFINITE) == WAIT_OBJECT_0) ReleaseMutex(held);
  if (held) CloseHandle(held);
  return 0;
}
