// What setup asks of and does to the operating system: the version as one
// id, administrator rights, 64-bit Windows, the package's processes, the
// still-image service "stisvc" and the restart after an uninstall.
#pragma once

#include "platform/kernel/types.h"

// Operating-system ids; 0 is a system not recognised.
enum : UINT {
  kOsWindowsXp = 7,
  kOsServer2003 = 8,
  kOsVista = 9,
  kOsServer2008 = 10,
  kOsWindows7 = 11,
  kOsServer2003R2 = 12,
  kOsServer2008R2 = 13,
  kOsWindowsXpX64 = 14,
  kOsWindows8 = 15,
  kOsServer2012 = 16,
  kOsWindows81 = 17,
  kOsServer2012R2 = 18,
  kOsWindows10 = 19,
  kOsServer2016 = 20,
};

// 0 with the id when the version was read (the id may be 0), 2 with id 0 when not.
DWORD GetOsVersionId(UINT* id);
// Whether the process token holds BUILTIN\Administrators, deny-only too.
bool IsUserAdmin();
bool Is64BitWindows();
// 0 when a process of that module base name (any case) runs, else 3.
DWORD IsProcessRunning(LPCWSTR baseName);
// Ends the first process of that name the process list reports.
void TerminateProcessByName(LPCWSTR baseName);
// Stops "stisvc", its active dependants first, within 3000 ms on the
// machine's clock; a stop already pending is waited for first. The
// arguments are not used.
void StopStiService(LPCWSTR serviceName, DWORD unused, DWORD limitMs);
// Starts "stisvc" and waits while it reads start-pending, 30 s at most on the
// machine's clock. The argument is not used.
void StartStiService(LPCWSTR serviceName);
// 0 when "stisvc" does not exist or is disabled; otherwise starts a stopped
// service, waits for it as StartStiService does, and gives 1.
DWORD EnsureStiServiceRunning();
// Asks for a forced restart: 1, or 0 when the version or token cannot be read.
DWORD RestartWindows();
