// The computer and user names and the environment variables the machine
// defines (windir, TEMP, APPDATA, ProgramFiles...). They come from the
// machine's facts and fixed folders, never from the host's environment.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/types.h"

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

WINAPI_EXPORT BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size);
WINAPI_EXPORT BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size);
WINAPI_EXPORT DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
WINAPI_EXPORT DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

namespace korla::kernel {

inline constexpr std::u16string_view kComputerName = u"KORLA-PC";

// The variables of a process of the machine, as (name, value) pairs.
KORLA_EXPORT std::vector<std::pair<std::u16string, std::u16string>> MachineEnvironment();

}  // namespace korla::kernel
