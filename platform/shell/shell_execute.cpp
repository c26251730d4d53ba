#include "platform/shell/shell_execute.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/shell/batch_script.h"

namespace {

namespace fs = std::filesystem;
using korla::text::EqualsNoCase;
using korla::text::View;

constexpr DWORD kErrorNoAssociation = 1155;  // ERROR_NO_ASSOCIATION

// What ShellExecuteW gives back: a value above 32 on success, else an error
// (the SE_ERR_ values below 32 are Win32 error codes but for SE_ERR_NOASSOC).
HINSTANCE Result(INT_PTR value) {
  if (value <= 32) SetLastError(value == SE_ERR_NOASSOC ? kErrorNoAssociation : static_cast<DWORD>(value));
  return reinterpret_cast<HINSTANCE>(value);
}
constexpr INT_PTR kSuccess = 42;

// "scheme:..." with a scheme of two or more characters (one is a drive letter).
bool HasScheme(std::u16string_view target) {
  const auto colon = target.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return false;
  for (char16_t c : target.substr(0, colon)) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    if (!ok) return false;
  }
  return true;
}

HINSTANCE Record(std::u16string_view target, std::u16string_view parameters) {
  std::u16string line = u"ShellExecute open " + std::u16string(target);
  if (!parameters.empty()) line += u" " + std::u16string(parameters);
  korla::machine::AppendDebugLog(korla::text::Utf16ToUtf8(line));
  return Result(kSuccess);
}

INT_PTR FromCreateProcessError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return SE_ERR_PNF;
    case ERROR_BAD_EXE_FORMAT:
      return ERROR_BAD_FORMAT;
    case ERROR_NOT_ENOUGH_MEMORY:
      return SE_ERR_OOM;
    default:
      return SE_ERR_ACCESSDENIED;
  }
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) {
  return text.size() > end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// Starts a program of the machine, not waited for.
HINSTANCE Start(const std::u16string& program, std::u16string commandLine, LPCWSTR directory, INT showCommand) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory && *directory ? directory : nullptr,
                      &startup, &info))
    return Result(FromCreateProcessError(GetLastError()));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return Result(kSuccess);
}

}  // namespace

WINAPI_EXPORT HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                             INT showCommand) {
  const std::u16string_view verb = View(operation);
  if (!verb.empty() && !EqualsNoCase(verb, u"open")) return Result(SE_ERR_NOASSOC);
  const std::u16string_view target = View(file);
  if (target.empty()) return Result(SE_ERR_FNF);
  if (HasScheme(target)) return Record(target, View(parameters));

  std::u16string path(target);
  const bool relative = path.find(u':') == std::u16string::npos && path[0] != u'\\' && path[0] != u'/';
  if (relative && directory && *directory) path = std::u16string(View(directory)) + u"\\" + path;
  DWORD error = 0;
  auto full = korla::machine::FullWindowsPath(path, &error);
  auto host = full ? korla::machine::MapPath(*full, &error) : std::nullopt;
  struct stat st;
  if (!host || korla::machine::StatInDrives(*host, &st) != 0) {
    // An address without a scheme, such as "www.example.com".
    if (target.size() > 4 && EqualsNoCase(target.substr(0, 4), u"www.")) return Record(target, View(parameters));
    const bool folderThere = host && korla::machine::StatInDrives(host->parent_path(), &st) == 0 && S_ISDIR(st.st_mode);
    return Result(folderThere ? SE_ERR_FNF : SE_ERR_PNF);
  }
  std::u16string parameterText = parameters && *parameters ? u" " + std::u16string(View(parameters)) : u"";
  if (EndsWithNoCase(*full, u".exe")) return Start(*full, u"\"" + *full + u"\"" + parameterText, directory, showCommand);
  if (korla::shell::IsBatchFileName(*full)) {
    // As the batch file association runs it: cmd /c ""batch" parameters".
    const std::u16string cmd = std::u16string(korla::machine::kSystemDir) + u"\\cmd.exe";
    return Start(cmd, u"\"" + cmd + u"\" /c \"\"" + *full + u"\"" + parameterText + u"\"", directory, showCommand);
  }
  return Record(*full, View(parameters));
}

WINAPI_EXPORT HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                             INT showCommand) {
  auto wide = [](LPCSTR s) { return s ? std::optional(korla::text::FromAnsi(s)) : std::nullopt; };
  const auto o = wide(operation), f = wide(file), p = wide(parameters), d = wide(directory);
  auto c = [](const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; };
  return ShellExecuteW(window, c(o), c(f), c(p), c(d), showCommand);
}
