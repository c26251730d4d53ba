/*
 * Storage for the state that start-up sets and the pop-up window reads.
 */
#include "SM/ShowDlg/show_dlg_globals.h"

namespace korla::showdlg {

HMODULE g_hLanguageModule = nullptr;
HMODULE g_hPictureModule = nullptr;
WCHAR g_szPrinterName[MAX_PATH] = {};
bool g_bPercentFirst = false;

}  // namespace korla::showdlg
