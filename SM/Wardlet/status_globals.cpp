/*
 * Keeps the pipe reader's shared globals; the current printer's name is copied in and out only
 * under one mutex, and lstrcpynW cuts a long name and terminates it.
 */
#include "SM/Wardlet/status_globals.h"

#include <mutex>

namespace korla::wardlet {
namespace {

std::mutex g_currentPrinterLock;
WCHAR g_szCurrentPrinter[kPrinterNameChars] = {};

}  // namespace

HANDLE g_hStatusPipe = nullptr;
WCHAR g_szDataFile[MAX_PATH] = {};
BOOL g_bStatusPaused = FALSE;

void SetCurrentPrinter(LPCWSTR name) {
  std::lock_guard lock(g_currentPrinterLock);
  lstrcpynW(g_szCurrentPrinter, name, kPrinterNameChars);
}

void GetCurrentPrinter(WCHAR (&name)[kPrinterNameChars]) {
  std::lock_guard lock(g_currentPrinterLock);
  lstrcpynW(name, g_szCurrentPrinter, kPrinterNameChars);
}

}  // namespace korla::wardlet
