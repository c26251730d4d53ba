// The values the pipe reader shares with the rest of the monitor.
#pragma once

#include "SM/Wardlet/status_record.h"

namespace korla::wardlet {

// The pipe's read handle from the command line; 0 when it gave none.
extern HANDLE g_hStatusPipe;
// The data file's path, built when the monitor window is created.
extern WCHAR g_szDataFile[MAX_PATH];
// 1 while the status source has paused the status events; the reader's alone.
extern BOOL g_bStatusPaused;

// The printer the pipe named last (g_szCurrentPrinter), at most 259
// characters; a lock keeps the exit path from reading a half-written name.
void SetCurrentPrinter(LPCWSTR name);
void GetCurrentPrinter(WCHAR (&name)[kPrinterNameChars]);

}  // namespace korla::wardlet
