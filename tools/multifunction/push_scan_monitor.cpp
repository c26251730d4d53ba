// Stand-in for the package's push-scan monitor: writes one line to the
// machine's debug log telling that it ran, with the show flag and command
// line it was started with, and ends.
#include <string>

#include "platform/kernel/text.h"
#include "platform/win32.h"

int main() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  const std::u16string line = u"push-scan monitor ran: show " + korla::text::Utf8ToUtf16(std::to_string(show)) + u", command line " +
                              std::u16string(korla::text::View(GetCommandLineW()));
  OutputDebugStringW(line.c_str());
  return 0;
}
