// Nimbrel.dll in a test machine's System32, called by another process as the
// spooler's callers do, its windows driven and pictured from the test.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace nimbrel::testing {

// Installs a module of the build into the machine's System32.
bool InstallModule(const char* file);
// Nimbrel.dll and its English and Simplified Chinese language modules.
bool InstallNimbrel();
// The caller program's command line for a command ("add", "add-ui",
// "configure", "configure-ui", "delete", "delete-ui"), a name and, when
// `deadOwner`, an owner window that was destroyed.
std::vector<std::string> PortUiCommand(const char* command, const std::string& name, bool deadOwner = false);
// Starts the caller program with that command line; its pid.
int CallPortUi(const char* command, const std::string& name, bool deadOwner = false);
// The caller's last "port ui: PREFIX..." line of the debug log, or empty.
std::string PortUiLog(const std::string& prefix);
// Saves a picture of the window for review under the build's pictures folder.
void SavePicture(HWND window, const char* name);
// Machine milliseconds a started caller's window may take on a busy machine.
inline constexpr DWORD kWindowTimeout = 120000;
// Waits for a message box with this text; nullptr when none comes.
HWND WaitForMessageBox(std::u16string_view text);
// A control's text, or empty when there is no such control.
std::u16string TextOf(HWND window, int id);

}  // namespace nimbrel::testing
