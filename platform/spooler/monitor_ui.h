// A port monitor's user-interface DLL as the spooler uses it: the monitor
// names the DLL (transceive command "MonitorUI"), the spooler loads it and
// takes the MONITORUI table from its export InitializePrintMonitorUI.
#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

struct MONITORUI {
  DWORD dwMonitorUISize;
  // Runs the add-port dialogs for the monitor named by pszPortNameIn; the new
  // port's name comes back in a GlobalAlloc block the spooler frees.
  BOOL(WINAPI* pfnAddPortUI)(PCWSTR pszServer, HWND hWnd, PCWSTR pszPortNameIn, PWSTR* ppszPortNameOut);
  BOOL(WINAPI* pfnConfigurePortUI)(PCWSTR pName, HWND hWnd, PCWSTR pszPortName);
  BOOL(WINAPI* pfnDeletePortUI)(PCWSTR pszServer, HWND hWnd, PCWSTR pszPortName);
};
using PMONITORUI = MONITORUI*;

static_assert(sizeof(MONITORUI) == 32 && offsetof(MONITORUI, pfnAddPortUI) == 8);

using PFN_InitializePrintMonitorUI = PMONITORUI(WINAPI*)();
