#include "tools/machine/start_command.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shell_link.h"
#include "tools/common/windows_error.h"

namespace korla::tools {
namespace {

constexpr char16_t kUninstallKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr DWORD kMaxCommandLine = 32767;  // characters, as CreateProcessW takes at most

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

// The entry's UninstallString: a text of at most kMaxCommandLine characters.
std::u16string UninstallCommand(std::u16string_view entry) {
  const std::string shown = "\"" + Utf8(entry) + "\"";
  if (entry.empty() || entry.find(u'\\') != std::u16string_view::npos)
    throw std::runtime_error(shown + " is no Uninstall entry's name: an entry is one key below " + Utf8(kUninstallKey));
  HKEY key = nullptr;
  const std::u16string path = kUninstallKey + std::u16string(entry);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    throw std::runtime_error("no Uninstall entry " + shown + " in HKEY_LOCAL_MACHINE\\" + Utf8(kUninstallKey));
  std::vector<WCHAR> value(kMaxCommandLine + 1);
  DWORD type = 0, bytes = static_cast<DWORD>((value.size() - 1) * sizeof(WCHAR));
  const LSTATUS status = RegQueryValueExW(key, u"UninstallString", nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ)
    throw std::runtime_error("the Uninstall entry " + shown + " has no UninstallString text" +
                             (status == ERROR_SUCCESS ? std::string() : ": " + WindowsErrorText(static_cast<DWORD>(status))));
  value[bytes / sizeof(WCHAR)] = 0;
  return std::u16string(text::View(value.data()));
}

}  // namespace

void RunUninstallEntry(std::u16string_view entry, std::ostream& out) {
  std::u16string command = UninstallCommand(entry);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = 1;  // SW_SHOWNORMAL, as the list of installed programs starts it
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    throw std::runtime_error("the uninstall command " + Utf8(command) + " did not start: " + WindowsErrorText(GetLastError()));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  out << "started " << Utf8(command) << " (process " << info.dwProcessId << ")\n";
}

void OpenLink(std::u16string_view linkPath, std::ostream& out) {
  const auto link = shell::ReadLinkFile(linkPath);
  if (!link) throw std::runtime_error(Utf8(linkPath) + " is not a link file of the machine");
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", link->target.c_str(), link->arguments.c_str(),
                                                              link->workingDirectory.c_str(), link->showCommand));
  if (result <= 32)
    throw std::runtime_error("the shortcut's target " + Utf8(link->target) + " did not open: " + WindowsErrorText(GetLastError()));
  out << "opened " << Utf8(link->target) << (link->arguments.empty() ? "" : " " + Utf8(link->arguments)) << "\n";
}

}  // namespace korla::tools
