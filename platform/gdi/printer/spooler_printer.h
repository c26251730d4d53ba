// Printer DCs on the machine's printers: CreateDCW finds a printer's
// graphics and UI DLLs through the spooler and its jobs go to the spooler;
// the engine's printer services over the spooler's functions.
#pragma once

#include "platform/gdi/printer/printer_dc.h"

WINAPI_EXPORT HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode);
