/*
 * The namespaced form of the filter call. It checks the system version, finds
 * ChangeWindowMessageFilter in user32 by name, and returns its result or FALSE.
 */
#include "SM/Wardlet/message_filter.h"

namespace korla::wardlet {

BOOL AllowMessageThroughFilter(UINT message, DWORD action) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  // Major version 5 and below have no such filter, so user32 is not even loaded.
  if (version.dwMajorVersion <= 5) return FALSE;
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  if (!user32) return FALSE;
  using Filter = BOOL(WINAPI*)(UINT, DWORD);
  BOOL result = FALSE;
  if (auto filter = reinterpret_cast<Filter>(reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter"))))
    result = filter(message, action);
  FreeLibrary(user32);
  return result;
}

}  // namespace korla::wardlet
