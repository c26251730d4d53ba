// A stand-in for the Wi-Fi program in the tests: writes the arguments it
// was given, one a line, to C:\wifi-arguments.txt, tells the installer
// window that the wizard finished, and ends.
#include <fstream>
#include <string>

#include "platform/kernel/command_line.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/win32.h"

int main() {
  const auto arguments = korla::kernel::SplitCommandLine(korla::text::View(GetCommandLineW()));
  const auto file = korla::machine::MapPath(u"C:\\wifi-arguments.txt");
  if (!file) return 1;
  {
    std::ofstream out(*file, std::ios::binary);
    for (std::size_t i = 1; i < arguments.size(); ++i) out << korla::text::Utf16ToUtf8(arguments[i]) << "\n";
  }
  if (HWND installer = FindWindowW(u"K7DUNE SFP WNDCLASS_INS", nullptr)) PostMessageW(installer, 1051, 0, 0);
  return 0;
}
