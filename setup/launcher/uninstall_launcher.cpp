// KVT30Uninst.exe, the uninstaller's launcher. The Uninstall entry and the
// Uninstall shortcut start it without arguments from the uninstaller folder;
// it starts the setup.exe beside it in uninstall mode ("-uninstall"), in that
// folder and shown as it was asked to be shown itself, and ends without
// waiting. A setup.exe that cannot be started is told in the debugger output
// and ends the launcher with 1.
#include <string>

#include "platform/win32.h"

int main() {
  WCHAR path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string folder(path, length < MAX_PATH ? length : 0);
  folder.erase(folder.rfind(u'\\') + 1);  // npos + 1: nothing is left
  const std::u16string setup = folder + u"setup.exe";
  std::u16string commandLine = u"\"" + setup + u"\" -uninstall";

  STARTUPINFOW startup;
  GetStartupInfoW(&startup);
  PROCESS_INFORMATION info{};
  if (folder.empty() || !CreateProcessW(setup.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info)) {
    OutputDebugStringW((u"KVT30Uninst: " + setup + u" could not be started").c_str());
    return 1;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}
