/*
 * Asks the system at run time to let a window message through the integrity message filter. Skips
 * the call where the system predates the filter or user32 lacks the function.
 */
#include "SM/Wardlet/allow_message_through_filter.h"

BOOL AllowMessageThroughFilter(UINT message, DWORD action) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  if (version.dwMajorVersion <= 5) return FALSE;
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  if (!user32) return FALSE;
  using Filter = BOOL(WINAPI*)(UINT, DWORD);
  // The function is looked up by name, so the program still loads on a user32 without it.
  const auto filter = reinterpret_cast<Filter>(reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter")));
  const BOOL result = filter ? filter(message, action) : FALSE;
  FreeLibrary(user32);
  return result;
}
