// What the pop-up's start-up finds out and its window uses.
#pragma once

#include "platform/win32.h"

namespace korla::showdlg {

// The language module (the current resource module) and the module of the
// status animations.
extern HMODULE g_hLanguageModule;
extern HMODULE g_hPictureModule;
// The printer of this pop-up: the command line, at most 259 characters.
extern WCHAR g_szPrinterName[MAX_PATH];
// The toner level shows as "%" followed by the number (Turkish).
extern bool g_bPercentFirst;

}  // namespace korla::showdlg
