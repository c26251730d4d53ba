// A stand-in for setup.exe in the launcher's tests: writes its command line,
// current folder and show flag, one a line, to C:\launched.txt and ends.
#include <fstream>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/win32.h"

int main() {
  const auto file = korla::machine::MapPath(u"C:\\launched.txt");
  if (!file) return 1;
  STARTUPINFOW startup;
  GetStartupInfoW(&startup);
  WCHAR folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::ofstream(file->string() + ".tmp") << korla::text::Utf16ToUtf8(korla::text::View(GetCommandLineW())) << "\n"
                                         << korla::text::Utf16ToUtf8(korla::text::View(folder)) << "\n"
                                         << startup.wShowWindow << "\n";
  std::filesystem::rename(file->string() + ".tmp", *file);
  return 0;
}
