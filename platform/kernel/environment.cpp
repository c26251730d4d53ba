#include "platform/kernel/environment.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace machine = korla::machine;

namespace korla::kernel {

std::vector<std::pair<std::u16string, std::u16string>> MachineEnvironment() {
  const auto facts = machine::GetFacts();
  const std::u16string profile = machine::UserProfileDir();
  std::vector<std::pair<std::u16string, std::u16string>> env = {
      {u"ALLUSERSPROFILE", std::u16string(machine::kCommonAppDataDir)},
      {u"APPDATA", profile + u"\\AppData\\Roaming"},
      {u"COMPUTERNAME", std::u16string(kComputerName)},
      {u"HOMEDRIVE", u"C:"},
      {u"HOMEPATH", profile.substr(2)},
      {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
      {u"OS", u"Windows_NT"},
      {u"PROCESSOR_ARCHITECTURE", facts.is64Bit ? u"AMD64" : u"x86"},
      {u"ProgramData", std::u16string(machine::kCommonAppDataDir)},
      {u"ProgramFiles", std::u16string(machine::kProgramFilesDir)},
      {u"PUBLIC", std::u16string(machine::kPublicDir)},
      {u"SystemDrive", u"C:"},
      {u"SystemRoot", std::u16string(machine::kWindowsDir)},
      {u"TEMP", machine::UserTempDir()},
      {u"TMP", machine::UserTempDir()},
      {u"USERNAME", facts.userName},
      {u"USERPROFILE", profile},
      {u"windir", std::u16string(machine::kWindowsDir)},
  };
  if (facts.is64Bit) {
    env.emplace_back(u"ProgramFiles(x86)", std::u16string(machine::kProgramFilesX86Dir));
    env.emplace_back(u"ProgramW6432", std::u16string(machine::kProgramFilesDir));
  }
  return env;
}

}  // namespace korla::kernel

namespace {

const std::u16string* Lookup(const std::vector<std::pair<std::u16string, std::u16string>>& env, std::u16string_view name) {
  for (const auto& [key, value] : env)
    if (korla::text::EqualsNoCase(key, name)) return &value;
  return nullptr;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) return korla::kernel::files::Fail(ERROR_INVALID_PARAMETER);
  const auto name = korla::kernel::kComputerName;
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    return korla::kernel::files::Fail(ERROR_BUFFER_OVERFLOW);
  }
  *size = korla::kernel::files::CopyOut(name, buffer, *size);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) return korla::kernel::files::Fail(ERROR_INVALID_PARAMETER);
  const std::u16string name = machine::GetFacts().userName;
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return korla::kernel::files::Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  korla::kernel::files::CopyOut(name, buffer, *size);
  *size = needed;  // counts the zero, unlike GetComputerNameW
  return TRUE;
}

WINAPI_EXPORT DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  const auto env = korla::kernel::MachineEnvironment();
  const std::u16string* value = name ? Lookup(env, korla::text::View(name)) : nullptr;
  if (!value) return korla::kernel::files::Fail(ERROR_ENVVAR_NOT_FOUND);
  return korla::kernel::files::CopyOut(*value, buffer, size);
}

WINAPI_EXPORT DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (!source) return korla::kernel::files::Fail(ERROR_INVALID_PARAMETER);
  const auto env = korla::kernel::MachineEnvironment();
  const std::u16string_view in = korla::text::View(source);
  std::u16string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const std::size_t open = in.find(u'%', i);
    const std::size_t close = open == std::u16string_view::npos ? open : in.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      out += in.substr(i);
      break;
    }
    out += in.substr(i, open - i);
    if (const auto* value = Lookup(env, in.substr(open + 1, close - open - 1))) {
      out += *value;
      i = close + 1;
    } else {  // an unknown name stays as written; its closing % may open the next one
      out += in.substr(open, close - open);
      i = close;
    }
  }
  // The result counts the zero whether or not it fit.
  const DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (destination && size >= needed) korla::kernel::files::CopyOut(out, destination, size);
  return needed;
}
